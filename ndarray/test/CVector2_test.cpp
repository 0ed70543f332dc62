/*
 * Checks a vector whose copies share one block of elements, and its index-checked variant. Copying
 * and assignment join the source's storage, Resize moves the caller to storage of its own, and
 * CopyFrom transfers values instead of sharing. BlockCount reports the runtime blocks allocated
 * and freed since it was created, so a test opens one before its vectors, lets them go out of
 * scope and then compares the two figures. Failure tests switch allocation failures on and must
 * switch them off again, because the setting outlives the vectors.
 */
#include <ndarray/CVector2.h>

#include <climits>
#include <functional>

#include <gtest/gtest.h>
#include <ipprt/ipprt_testing.h>

#include "TestSupport.h"

using namespace ndarray_test;

namespace {

// Writes consecutive values, so Fill(v, 7) on three elements gives 7, 8, 9. The writes land in the
// shared block and are seen by every vector sharing it.
void Fill(CVector2<int>& v, int first) {
  for (int i = 0; i < v.GetSize(); ++i) v[i] = first + i;
}

}  // namespace

TEST(CVector2, ConstructionAndResizeOwnRuntimeBlocks) {
  const BlockCount blocks;
  {
    // An empty vector takes no block, which is why the count is still 1 after v is built, yet it
    // already counts itself as a holder.
    CVector2<int> empty;
    EXPECT_EQ(empty.GetSize(), 0);
    EXPECT_EQ(empty.GetData(), nullptr);
    EXPECT_EQ(empty.GetReferenceNum(), 1);

    CVector2<int> v(4);
    EXPECT_EQ(v.GetSize(), 4);
    ASSERT_NE(v.GetData(), nullptr);
    EXPECT_EQ(blocks.Allocated(), 1);

    v.Resize(6);  // sole holder: the old block goes at once
    EXPECT_EQ(v.GetSize(), 6);
    EXPECT_EQ(blocks.Allocated(), 2);
    EXPECT_EQ(blocks.Freed(), 1);

    // Size 0 frees the block without taking a new one, so the total allocated stays at 2 to the
    // end.
    v.Resize(0);
    EXPECT_EQ(v.GetSize(), 0);
    EXPECT_EQ(v.GetData(), nullptr);
    EXPECT_EQ(blocks.Freed(), 2);
    EXPECT_EQ(v.GetReferenceNum(), 1);
  }
  EXPECT_EQ(blocks.Allocated(), 2);
  EXPECT_EQ(blocks.Freed(), 2);
}

TEST(CVector2, CopiesShareElements) {
  CVector2<int> a(2);
  Fill(a, 10);
  CVector2<int> copied(a);
  // Starts with five elements of its own, so the assignment has to replace both its size and its
  // storage.
  CVector2<int> assigned(5);
  assigned = a;
  a[0] = 99;
  for (const CVector2<int>* v : {&copied, &assigned}) {
    EXPECT_EQ(v->GetData(), a.GetData());
    EXPECT_EQ(v->GetSize(), 2);
    EXPECT_EQ((*v)[0], 99);
  }
  EXPECT_EQ(a.GetReferenceNum(), 3);
}

TEST(CVector2, ResizeDetachesFromPartners) {
  const BlockCount blocks;
  {
    CVector2<int> a(2);
    Fill(a, 1);
    CVector2<int> b;
    b = a;
    EXPECT_EQ(b.GetReferenceNum(), 2);
    // Kept to show that a stays on the very same block while b moves to another.
    int* const shared = a.GetData();

    b.Resize(3);
    EXPECT_EQ(a.GetReferenceNum(), 1);
    EXPECT_EQ(b.GetReferenceNum(), 1);
    EXPECT_EQ(a.GetData(), shared);
    EXPECT_EQ(a[1], 2);
    EXPECT_NE(b.GetData(), shared);
    EXPECT_EQ(b.GetSize(), 3);
    EXPECT_EQ(blocks.Freed(), 0);  // a still holds the old block
  }
  EXPECT_EQ(blocks.Freed(), blocks.Allocated());
}

TEST(CVector2, LastHolderFreesOnce) {
  // Whichever of three sharers goes last, the block is freed exactly once.
  const int orders[][3] = {{0, 1, 2}, {2, 1, 0}, {1, 0, 2}};
  for (const auto& order : orders) {
    const BlockCount blocks;
    {
      CVector2<int>* holders[3];
      holders[0] = new CVector2<int>(8);
      holders[1] = new CVector2<int>(*holders[0]);
      // This vector's own block is freed when it joins the others, so one free is already counted
      // before the first delete. The shared block must survive the first two deletes and go with
      // the third, giving 2 in total.
      holders[2] = new CVector2<int>(3);
      *holders[2] = *holders[1];
      for (int i = 0; i < 3; ++i) {
        EXPECT_EQ(blocks.Freed(), 1) << "the replaced block of holder 2";
        delete holders[order[i]];
      }
    }
    EXPECT_EQ(blocks.Allocated(), 2);
    EXPECT_EQ(blocks.Freed(), 2);
  }
}

TEST(CVector2, SelfAssignmentChangesNothing) {
  const BlockCount blocks;
  CVector2<int> v(3);
  Fill(v, 7);
  int* const data = v.GetData();
  CVector2<int>& alias = v;
  // The vector is the sole holder, so letting go of the old storage before taking the new would
  // free the very elements it is about to keep.
  v = alias;
  EXPECT_EQ(v.GetData(), data);
  EXPECT_EQ(v.GetSize(), 3);
  EXPECT_EQ(v[2], 9);
  EXPECT_EQ(v.GetReferenceNum(), 1);
  EXPECT_EQ(blocks.Freed(), 0);
}

// Whether partners see a CopyFrom depends on the sizes. With 3 against 5 elements the target
// detaches and its partner keeps the old values; with 5 against 5 the partner sees the new ones.
TEST(CVector2, CopyFromCopiesValues) {
  CVector2<int> source(5);
  Fill(source, 100);

  // Different sizes: the target gets storage of its own and leaves its partner the old one.
  CVector2<int> target(3);
  Fill(target, 0);
  CVector2<int> partner(target);
  target.CopyFrom(source);
  EXPECT_EQ(target.GetSize(), 5);
  EXPECT_NE(target.GetData(), source.GetData());
  EXPECT_EQ(target[4], 104);
  EXPECT_EQ(partner.GetSize(), 3);
  EXPECT_EQ(partner[0], 0);
  EXPECT_EQ(partner.GetReferenceNum(), 1);

  // Equal sizes: the values land in the storage the target already shares.
  CVector2<int> equal(5);
  CVector2<int> equalPartner(equal);
  int* const storage = equal.GetData();
  equal.CopyFrom(source);
  EXPECT_EQ(equal.GetData(), storage);
  EXPECT_EQ(equalPartner[3], 103);
  EXPECT_EQ(equal.GetReferenceNum(), 2);

  // Value copies of an empty vector.
  CVector2<int> emptied(2);
  // Sizes 2 and 0 differ, so the target takes the resize path and ends without storage.
  emptied.CopyFrom(CVector2<int>());
  EXPECT_EQ(emptied.GetSize(), 0);
  EXPECT_EQ(emptied.GetData(), nullptr);
}

// A value copy between vectors that already share storage (or onto itself) is a no-op: it keeps
// the values and the sharing, and never hands memcpy one block as source and destination.
TEST(CVector2, CopyFromSharedStorageKeepsValuesAndSharing) {
  CVector2<int> v(4);
  Fill(v, 1);
  CVector2<int> sharer(v);
  v.CopyFrom(v);
  sharer.CopyFrom(v);
  EXPECT_EQ(v[3], 4);
  EXPECT_EQ(sharer.GetData(), v.GetData());
  EXPECT_EQ(v.GetReferenceNum(), 2);
}

TEST(CVector2, NegativeResizeIsRefusedBeforeAnyChange) {
  const BlockCount blocks;
  CVector2<int> v(2);
  CVector2<int> partner(v);
  int* const data = v.GetData();
  for (int n : {-1, INT_MIN}) {
    EXPECT_EQ(ThrownMessage([&] { v.Resize(n); }), "Error Message: Illegal input value");
    EXPECT_EQ(ThrownMessage([&] { CVector2<int> bad(n); }), "Error Message: Illegal input value");
  }
  EXPECT_EQ(v.GetData(), data);
  EXPECT_EQ(v.GetSize(), 2);
  EXPECT_EQ(v.GetReferenceNum(), 2);
  // The single block is v's own: neither the refused resizes nor the refused constructors reached
  // the allocator.
  EXPECT_EQ(blocks.Allocated(), 1);
}

TEST(CVector2, AllocationFailureRaisesMemoryAllocationFailed) {
  CVector2<int> source(4);
  Fill(source, 1);
  struct Case {
    const char* path;
    std::function<void()> call;
  };
  const Case cases[] = {
      {"constructor", [] { CVector2<int> v(3); }},
      {"safe vector constructor", [] { CSafeVector<int> v(3); }},
      {"Resize", [] {
         CVector2<int> v(1);
         ipprtFailAllocations(1);
         v.Resize(3);
       }},
      {"CopyFrom", [&] {
         CVector2<int> v(2);
         ipprtFailAllocations(1);
         v.CopyFrom(source);
       }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.path);
    // Opened after source was built, so its block is left out and the two figures can match once
    // the failed call has unwound.
    const BlockCount blocks;
    ipprtFailAllocations(1);
    EXPECT_EQ(ThrownMessage(c.call), "Error Message: Memory allocation failed");
    ipprtFailAllocations(0);
    EXPECT_EQ(blocks.Freed(), blocks.Allocated());
  }
}

// A failed allocation used to leave the requested count with no elements behind it, so a later
// CopyFrom of a vector of that size wrote through a null pointer.
TEST(CVector2, FailedResizeLeavesAnEmptyVector) {
  // The vector is built before failures are switched on, so it is Resize that fails.
  CSafeVector<int> v(2);
  ipprtFailAllocations(1);
  EXPECT_THROW(v.Resize(3), Exception);
  ipprtFailAllocations(0);
  EXPECT_EQ(v.GetSize(), 0);
  EXPECT_EQ(v.GetData(), nullptr);
  EXPECT_THROW(v[0], Exception);

  CVector2<int> three(3);
  Fill(three, 5);
  // The size was reset to 0, so it differs from 3 and CopyFrom allocates afresh. The last value is
  // 5 + 2 = 7.
  v.CopyFrom(three);
  EXPECT_EQ(v.GetSize(), 3);
  EXPECT_EQ(v[2], 7);
}

TEST(CSafeVector, IndexOutsideSizeIsRefused) {
  CSafeVector<int> v(3);
  for (int i = 0; i < 3; ++i) v[i] = i * 10;
  EXPECT_EQ(v[2], 20);
  // Covers both neighbours of the valid range 0 to 2, then the extreme int values.
  for (int i : {-1, 3, 4, INT_MIN, INT_MAX}) {
    SCOPED_TRACE(i);
    EXPECT_EQ(ThrownMessage([&] { (void)v[i]; }), "Error Message: index is out of range");
  }
  EXPECT_EQ(v[0], 0);
  CSafeVector<int> empty;
  EXPECT_EQ(ThrownMessage([&] { (void)empty[0]; }), "Error Message: index is out of range");
}

TEST(CSafeVector, SharesLikeItsBase) {
  CSafeVector<int> a(2);
  CSafeVector<int> b(a);
  a[1] = 5;
  EXPECT_EQ(b[1], 5);
  EXPECT_EQ(b.GetReferenceNum(), 2);
  // b detaches with one element, so index 1 is now refused for b while a keeps its two.
  b.Resize(1);
  EXPECT_EQ(a.GetReferenceNum(), 1);
  EXPECT_EQ(ThrownMessage([&] { (void)b[1]; }), "Error Message: index is out of range");
}
