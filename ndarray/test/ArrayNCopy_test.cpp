/*
 * Checks who owns an array's elements after a copy, an assignment, a clone or a renewed Init.
 * Copies and assignments join the source's reference count and point at its block, while CloneFrom
 * and Init leave the target alone on a block of its own. The tests tell the two apart by comparing
 * pointers, reference counts and the number of live blocks before and after a step. Geometry such
 * as the ROI belongs to each array even where the elements are shared.
 */
#include <gtest/gtest.h>

#include <cstring>
#include <memory>
#include <vector>

#include "TestSupport.h"

using namespace ndarray_test;

TEST(ArrayNCopy, CopySharesElementsAndOwnsItsGeometry) {
  ArrayNT<unsigned char> a(Vec({4, 3}));
  ArrayNT<unsigned char> b(a);
  EXPECT_EQ(a.GetReferenceNum(), 2);
  EXPECT_EQ(b.GetReferenceNum(), 2);
  b.GetDataPtr()[0] = 77;
  EXPECT_EQ(a.GetDataPtr()[0], 77);
  // This moves b's data pointer 1 + 1 * 4 = 5 elements on; a's pointer must stay at the origin
  // because only the elements are shared.
  b.SetRoi(Vec({1, 1}), Vec({2, 2}));
  EXPECT_EQ(Values(a.GetRoiStarts()), (std::vector<int>{0, 0}));
  EXPECT_EQ(a.GetWidth(), 4);
  EXPECT_EQ(a.GetDataPtr(), a.GetOriginPtr());
}

TEST(ArrayNCopy, CopyKeepsTheSourceRoi) {
  ArrayNT<short> a(Vec({6, 5}));
  a.SetRoi(Vec({2, 3}), Vec({3, 2}));
  ArrayNT<short> copy(a);
  // Starting with one dimension makes the assignment replace both the block and the number of
  // dimensions.
  ArrayNT<short> assigned(Vec({1}));
  assigned = a;
  for (const ArrayNT<short>* c : {&copy, &assigned}) {
    EXPECT_EQ(c->GetDataPtr(), a.GetDataPtr());
    EXPECT_EQ(Values(c->GetRoiStarts()), (std::vector<int>{2, 3}));
    EXPECT_EQ(c->GetRoi().x, 2);
    EXPECT_EQ(c->GetRoi().y, 3);
    EXPECT_EQ(c->GetRoi().height, 2);
  }
}

TEST(ArrayNCopy, AssignmentFreesTheOldMemoryAndTheLastHolderFreesTheShared) {
  const long long live = LiveBlocks();
  auto a = std::make_unique<ArrayNT<unsigned char>>(Vec({4, 3}));
  auto b = std::make_unique<ArrayNT<unsigned char>>(Vec({2, 2}));
  // Five blocks per array: one for the elements and four for its vectors.
  EXPECT_EQ(LiveBlocks(), live + 10);
  *b = *a;  // b's own elements go at once; its vectors are overwritten in place
  EXPECT_EQ(LiveBlocks(), live + 9);
  EXPECT_EQ(b->GetReferenceNum(), 2);
  a.reset();
  // Only a's four vector blocks go. The elements stay because b still holds them, up to the last
  // one at index 11.
  EXPECT_EQ(LiveBlocks(), live + 5);
  b->GetDataPtr()[11] = 1;  // still alive
  EXPECT_EQ(b->GetReferenceNum(), 1);
  b.reset();
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(ArrayNCopy, SelfAssignmentChangesNothing) {
  ProbeArray a(ipp8u, Vec({4, 3}));
  a.SetRoi(Vec({1, 1}), Vec({2, 2}));
  const Snapshot before = Snap(a);
  // The count of freed blocks also catches a free followed by a new allocation, which a count of
  // live blocks would miss.
  const long long freed = ipprtFreedBlocks();
  ProbeArray& alias = a;
  a = alias;
  EXPECT_EQ(Snap(a), before);
  EXPECT_EQ(ipprtFreedBlocks(), freed);
}

TEST(ArrayNCopy, ReinitialisingDetachesFromSharers) {
  ArrayNT<unsigned char> a(Vec({4, 3}));
  a.GetDataPtr()[5] = 9;
  ArrayNT<unsigned char> b(Vec({1}));
  b = a;
  unsigned char* const old = a.GetDataPtr();
  a.Init(ipp8u, Vec({4, 3}));
  // The old block is still held by b, so the allocator cannot hand out the same address again and
  // the inequality is reliable.
  EXPECT_NE(a.GetDataPtr(), old);
  EXPECT_EQ(b.GetDataPtr(), old);
  EXPECT_EQ(b.GetDataPtr()[5], 9);
  EXPECT_EQ(a.GetReferenceNum(), 1);
  EXPECT_EQ(b.GetReferenceNum(), 1);
}

TEST(ArrayNCopy, LentMemoryIsNeverFreedByAnyCopy) {
  std::vector<float> memory(12, 2.0f);
  const long long live = LiveBlocks();
  {
    ArrayNT<float> view(Vec({1}));
    view.Wrap(memory.data(), Vec({4, 3}));
    // The external flag is copied along with the pointers, so even the last holder to let go does
    // not free the caller's memory.
    ArrayNT<float> copy(view);
    ArrayNT<float> assigned(Vec({2}));
    assigned = copy;
    ArrayNT<float> plane(Vec({1}));
    view.GetLogicalPlane(0, plane);
    EXPECT_EQ(assigned.GetDataPtr(), memory.data());
    // The holders are view, copy, assigned and plane.
    EXPECT_EQ(view.GetReferenceNum(), 4);
  }
  EXPECT_EQ(LiveBlocks(), live);
  EXPECT_EQ(memory[11], 2.0f);
}

TEST(ArrayNCopy, VectorPartAssignmentKeepsTheGeometry) {
  ProbeArray a(ipp8u, Vec({4, 3}));
  ProbeArray b(ipp8u, Vec({6, 5, 2}));
  // The static type VectorN selects the assignment of the base part, which replaces pointers,
  // element count and reference count but not the dimensions.
  const VectorN& source = a;
  b = source;
  EXPECT_EQ(b.Data(), a.Data());
  EXPECT_EQ(b.GetReferenceNum(), 2);
  EXPECT_EQ(Values(b.GetDims()), (std::vector<int>{6, 5, 2}));
}

TEST(ArrayNCopy, CloneIsIndependent) {
  ArrayNT<int> a(Vec({4, 3, 2}));
  for (int i = 0; i < 24; ++i) a.GetOriginPtr()[i] = i * 3;
  ArrayNT<int> clone(Vec({1}));
  clone.CloneFrom(a);
  EXPECT_EQ(clone.GetReferenceNum(), 1);
  EXPECT_EQ(a.GetReferenceNum(), 1);
  EXPECT_NE(clone.GetDataPtr(), a.GetDataPtr());
  EXPECT_EQ(Values(clone.GetDims()), Values(a.GetDims()));
  EXPECT_EQ(Values(clone.GetSteps()), Values(a.GetSteps()));
  EXPECT_EQ(Values(clone.GetRoiSizes()), Values(a.GetRoiSizes()));
  EXPECT_EQ(clone.GetPlaneStep(), a.GetPlaneStep());
  EXPECT_EQ(std::memcmp(clone.GetDataPtr(), a.GetDataPtr(), 24 * sizeof(int)), 0);
  // Element 0 was filled with 0 * 3, so a must still read 0 after this write.
  clone.GetDataPtr()[0] = -5;
  EXPECT_EQ(a.GetDataPtr()[0], 0);

  // Cloning a sharer leaves the other sharer's memory alone.
  ArrayNT<int> sharer(a);
  // Source and target share one block here. Init inside CloneFrom drops only the target's hold, so
  // a's elements survive to be copied.
  sharer.CloneFrom(a);
  EXPECT_EQ(a.GetReferenceNum(), 1);
  EXPECT_NE(sharer.GetDataPtr(), a.GetDataPtr());
}

// Regression: cloning copied numEl elements from the data pointer, reading past the end of a
// source whose ROI or plane view does not start at its memory; the clone's pointer also
// disagreed with the ROI starts it copied.
TEST(ArrayNCopy, CloneOfOffsetSourcesCopiesTheWholeMemory) {
  ArrayNT<float> a(Vec({4, 3, 3}));
  for (int i = 0; i < 36; ++i) a.GetOriginPtr()[i] = static_cast<float>(i);

  ArrayNT<float> roi(a);
  // The data pointer now stands at element 1 + 2 * 4 + 1 * 12 = 21 of 36.
  roi.SetRoi(Vec({1, 2, 1}), Vec({2, 1, 2}));
  ArrayNT<float> plane(Vec({1}));
  a.GetLogicalPlane(1, plane);
  // The plane's origin is element 12 and its ROI starts 1 + 1 * 4 further on, at element 17.
  plane.SetRoi(Roi2d<int>{1, 1, 2, 2});

  for (ArrayNT<float>* source : {&roi, &plane}) {
    ArrayNT<float> clone(Vec({1}));
    clone.CloneFrom(*source);
    // A plane view reports the element count of the whole array, not the 12 of its plane.
    EXPECT_EQ(clone.GetNumEl(), 36);
    EXPECT_EQ(clone.GetReferenceNum(), 1);
    EXPECT_EQ(Bytes(clone.GetOriginPtr(), clone.GetDataPtr()),
              Bytes(source->GetOriginPtr(), source->GetDataPtr()));
    EXPECT_EQ(clone.GetDataPtr()[0], source->GetDataPtr()[0]);
    EXPECT_EQ(clone.GetOriginPtr()[0], source->GetOriginPtr()[0]);
    EXPECT_EQ(Values(clone.GetRoiStarts()), Values(source->GetRoiStarts()));
    EXPECT_EQ(clone.GetRoi().x, source->GetRoi().x);
    EXPECT_EQ(clone.GetRoi().y, source->GetRoi().y);
    clone.GetDataPtr()[0] = -1.0f;
    EXPECT_NE(source->GetDataPtr()[0], -1.0f);
  }
  // The plane view's clone keeps its origin 12 elements into its own memory.
  ArrayNT<float> clone(Vec({1}));
  clone.CloneFrom(plane);
  EXPECT_EQ(clone.GetOriginPtr()[0], 12.0f);
  EXPECT_EQ(clone.GetDataPtr()[0], 12.0f + 1 + 4);
}

TEST(ArrayNCopy, CloneOfLentMemoryOwnsItsCopy) {
  std::vector<unsigned short> memory(6, 3);
  ArrayNT<unsigned short> view(Vec({1}));
  view.Wrap(memory.data(), Size2d<int>{3, 2});
  // Taken after the view exists, so the comparison below covers just the clone's blocks, which it
  // must free although its source was lent.
  const long long live = LiveBlocks();
  {
    ArrayNT<unsigned short> clone(Vec({1}));
    clone.CloneFrom(view);
    EXPECT_NE(clone.GetDataPtr(), memory.data());
    EXPECT_EQ(clone.GetDataPtr()[5], 3);
  }
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(ArrayNCopy, CloneAllocationFailure) {
  ArrayNT<int> a(Vec({4, 3}));
  ArrayNT<int> clone(Vec({1}));
  ipprtFailAllocations(1);
  EXPECT_EQ(ThrownMessage([&] { clone.CloneFrom(a); }), Msg("Memory allocation failed"));
  ipprtFailAllocations(0);
  // The failed clone must not have taken a share of a.
  EXPECT_EQ(a.GetReferenceNum(), 1);
}
