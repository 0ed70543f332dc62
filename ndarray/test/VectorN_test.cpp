/*
 * Exercises a reference-counted buffer: creating it, wrapping lent memory, sharing, cloning and
 * refusing bad input. A small subclass opens the protected operations, and the tests watch the
 * holder count and the runtime's block counters from outside. Copying or assigning a buffer shares
 * its block and raises the count, whereas Init and CloneFrom leave the target as sole holder of a
 * new block. Refusals are compared by message, and some tests also check that the old block is
 * still in place.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <vector>

#include "TestSupport.h"

using namespace ndarray_test;

namespace {
// A concrete buffer with the protected operations opened for the tests.
class Buffer : public VectorN {
public:
  explicit Buffer(int n = 0, IppDataType type = ipp32f) : VectorN(n, type) {}
  eChannelsType GetChannelType() const override { return C1; }
  using VectorN::CloneFrom;
  using VectorN::InitData;
  using VectorN::operator=;
  unsigned char* Bytes() const { return static_cast<unsigned char*>(dataPtr); }
  bool SameOrigin() const { return dataPtr == originPtr && originPtr == allocPtr; }
};
}  // namespace

TEST(VectorN, DefaultBufferIsEmptyFloat) {
  // Comparing allocations rather than live blocks also catches a block that is taken and freed at
  // once.
  const long long allocated = ipprtAllocatedBlocks();
  Buffer b;
  EXPECT_EQ(b.GetDataType(), ipp32f);
  EXPECT_EQ(b.GetPixelSize(), 4);
  EXPECT_EQ(b.GetLength(), 0);
  EXPECT_EQ(b.Bytes(), nullptr);
  EXPECT_EQ(ipprtAllocatedBlocks(), allocated);
}

TEST(VectorN, InitGivesFreshElementsOfTheType) {
  struct {
    IppDataType type;
    int size;
  } const kTypes[] = {{ipp1u, 1},  {ipp8u, 1},   {ipp8s, 1},   {ipp16u, 2},  {ipp16s, 2},
                      {ipp16sc, 4}, {ipp32u, 4},  {ipp32s, 4},  {ipp32sc, 8}, {ipp32f, 4},
                      {ipp32fc, 8}, {ipp64u, 8},  {ipp64s, 8},  {ipp64f, 8},  {ipp64fc, 16}};
  const long long live = LiveBlocks();
  for (const auto& t : kTypes) {
    Buffer b;
    b.Init(10, t.type);
    EXPECT_EQ(b.GetPixelSize(), t.size) << t.type;
    EXPECT_EQ(b.GetNumEl(), 10) << t.type;
    EXPECT_TRUE(b.SameOrigin());
    std::memset(b.Bytes(), 0xA5, static_cast<size_t>(10 * t.size));  // the whole block is writable
  }
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(VectorN, InitRefusals) {
  // Both -1 and the positive count 1 << 29 are refused with the same text, so the count has an
  // upper bound as well.
  struct {
    int n;
    int type;
    const char* text;
  } const kCases[] = {{5, 2, "Illegal value"},         {5, 16, "Illegal value"},
                      {5, 21, "Illegal value"},        {5, 18, "unknown type"},
                      {-1, 13, "Illegal input value"}, {1 << 29, 19, "Illegal input value"}};
  const long long live = LiveBlocks();
  for (const auto& c : kCases) {
    Buffer b(3, ipp8u);
    EXPECT_EQ(ThrownMessage([&] { b.Init(c.n, static_cast<IppDataType>(c.type)); }), Msg(c.text))
        << c.n << " of type " << c.type;
  }
  // The block allocated before "unknown type" is freed with its buffer.
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(VectorN, RefusedCountChangesNothing) {
  Buffer b(4, ipp16s);
  // A bad count has to be caught before the old block is released, or a failed call would cost the
  // buffer its elements.
  unsigned char* const before = b.Bytes();
  EXPECT_EQ(ThrownMessage([&] { b.Init(-3, ipp16s); }), Msg("Illegal input value"));
  EXPECT_EQ(b.Bytes(), before);
  EXPECT_EQ(b.GetNumEl(), 4);
}

TEST(VectorN, InitDataWrapsWithoutOwning) {
  std::vector<float> memory(6, 1.5f);
  const long long live = LiveBlocks();
  {
    Buffer a(3, ipp32f);
    a.InitData(memory.data(), 6, ipp32f);
    EXPECT_EQ(a.Bytes(), reinterpret_cast<unsigned char*>(memory.data()));
    EXPECT_TRUE(a.SameOrigin());
    EXPECT_EQ(a.GetNumEl(), 6);
    // Lent memory is counted like an owned block: one holder here, then three with copy and
    // assigned.
    EXPECT_EQ(a.GetReferenceNum(), 1);
    Buffer copy(a);
    Buffer assigned;
    assigned = a;
    EXPECT_EQ(a.GetReferenceNum(), 3);
  }
  EXPECT_EQ(LiveBlocks(), live);  // the buffer's own block went; the lent memory stays the caller's
  EXPECT_EQ(memory[5], 1.5f);

  Buffer empty;
  // A null pointer is accepted with a count of 0; with a count of 4 it is refused, as
  // InitDataRefusals checks.
  empty.InitData(nullptr, 0, ipp32f);
  EXPECT_EQ(empty.GetNumEl(), 0);
}

TEST(VectorN, InitDataRefusals) {
  std::vector<float> memory(4);
  Buffer b(2, ipp32f);
  unsigned char* const before = b.Bytes();
  // The type passed must match the one the buffer already has; InitData does not switch a buffer
  // to a new type.
  EXPECT_EQ(ThrownMessage([&] { b.InitData(memory.data(), 4, ipp8u); }), Msg("Data type mismatch"));
  EXPECT_EQ(b.Bytes(), before);
  EXPECT_EQ(b.GetDataType(), ipp32f);
  EXPECT_EQ(ThrownMessage([&] { b.InitData(nullptr, 4, ipp32f); }), Msg("Null pointer"));
}

TEST(VectorN, SharingFreesTheBlockOnceByTheLastHolder) {
  const long long live = LiveBlocks();
  auto* a = new Buffer(8, ipp8u);
  auto* b = new Buffer(4, ipp8u);
  EXPECT_EQ(LiveBlocks(), live + 2);
  *b = *a;  // b's own block goes at once
  EXPECT_EQ(LiveBlocks(), live + 1);
  EXPECT_EQ(a->GetReferenceNum(), 2);
  EXPECT_EQ(b->GetReferenceNum(), 2);
  EXPECT_EQ(b->Bytes(), a->Bytes());
  delete a;
  EXPECT_EQ(LiveBlocks(), live + 1);
  b->Bytes()[7] = 1;  // still alive
  EXPECT_EQ(b->GetReferenceNum(), 1);
  delete b;
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(VectorN, SelfAssignmentKeepsTheBlock) {
  Buffer a(5, ipp8u);
  a.Bytes()[4] = 9;
  Buffer& alias = a;
  // With a single holder, letting go of the old block before taking the new one would free the
  // very elements being assigned.
  a = alias;
  EXPECT_EQ(a.GetReferenceNum(), 1);
  EXPECT_EQ(a.Bytes()[4], 9);
}

TEST(VectorN, InitDetachesFromSharers) {
  Buffer a(3, ipp8u);
  a.Bytes()[0] = 42;
  Buffer b(a);
  // The size and type are unchanged, yet a must get a new block, because b still holds the old
  // one.
  a.Init(3, ipp8u);
  EXPECT_NE(a.Bytes(), b.Bytes());
  EXPECT_EQ(a.GetReferenceNum(), 1);
  EXPECT_EQ(b.GetReferenceNum(), 1);
  EXPECT_EQ(b.Bytes()[0], 42);
}

TEST(VectorN, CloneFromCopiesIntoAnOwnBlock) {
  Buffer source(6, ipp16u);
  for (int i = 0; i < 12; ++i) source.Bytes()[i] = static_cast<unsigned char>(i + 1);
  Buffer clone(1, ipp8u);
  clone.CloneFrom(source);
  EXPECT_EQ(clone.GetDataType(), ipp16u);
  EXPECT_EQ(clone.GetNumEl(), 6);
  EXPECT_EQ(clone.GetReferenceNum(), 1);
  EXPECT_NE(clone.Bytes(), source.Bytes());
  EXPECT_EQ(std::memcmp(clone.Bytes(), source.Bytes(), 12), 0);
  clone.Bytes()[0] = 99;
  EXPECT_EQ(source.Bytes()[0], 1);

  // A clone of lent memory owns its copy.
  std::vector<unsigned short> lent(3, 7);
  // The view is created as ipp16u because InitData refuses a type other than the buffer's own.
  Buffer view(0, ipp16u);
  view.InitData(lent.data(), 3, ipp16u);
  const long long live = LiveBlocks();
  {
    Buffer owned;
    owned.CloneFrom(view);
    // The lent vector is not a runtime block, so the one extra block is the clone's.
    EXPECT_EQ(LiveBlocks(), live + 1);
  }
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(VectorN, AllocationFailure) {
  Buffer b;
  ipprtFailAllocations(1);
  EXPECT_EQ(ThrownMessage([&] { b.Init(16, ipp32f); }), Msg("Memory allocation failed"));
  // Failing is switched off again before source is built, since source needs a block of its own.
  ipprtFailAllocations(0);
  Buffer source(4, ipp8u);
  ipprtFailAllocations(1);
  EXPECT_EQ(ThrownMessage([&] { b.CloneFrom(source); }), Msg("Memory allocation failed"));
  ipprtFailAllocations(0);
}

TEST(VectorN, RoiOverlapIsAlwaysAssumed) {
  Buffer a(2), b(2);
  // The two buffers have separate blocks and still report an overlap, so true does not mean that
  // memory is shared.
  EXPECT_TRUE(a.isRoiOverlap(b));
  EXPECT_TRUE(a.isRoiOverlap(a));
}
