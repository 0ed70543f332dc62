/*
 * Checks the operations that give an array a new shape over the elements it already has: dropping
 * or adding unit dimensions, reshaping, and reading rows or channels as planes. Dimensions, steps,
 * ROI and layout must change together, with the data pointer on the first element of the resulting
 * ROI and the shape inside the block. Most tests compare a snapshot taken before the call with the
 * state after it. A refused call must throw before it changes anything, so there the two snapshots
 * have to be equal.
 */
#include <gtest/gtest.h>

#include <vector>

#include "TestSupport.h"

using namespace ndarray_test;

TEST(ArrayNShape, SqueezeRemovesUnitDimensions) {
  ProbeArray a(ipp8u, Vec({4, 1, 3}));
  // The ROI starts at element 1 + 0 * 4 + 2 * 4 = 9. Without the unit dimension it is 1 + 2 * 4 =
  // 9 again, so the data pointer must not move.
  a.SetRoi(Vec({1, 0, 2}), Vec({2, 1, 1}));
  const void* const data = a.Data();
  a.Squeeze();
  EXPECT_EQ(a.GetDimsNum(), 2);
  EXPECT_EQ(Values(a.GetDims()), (std::vector<int>{4, 3}));
  EXPECT_EQ(Values(a.GetRoiStarts()), (std::vector<int>{1, 2}));
  EXPECT_EQ(Values(a.GetRoiSizes()), (std::vector<int>{2, 1}));
  EXPECT_EQ(Values(a.GetSteps()), (std::vector<int>{1, 4}));
  EXPECT_EQ(RoiOf(a), (std::vector<int>{1, 2, 2, 1}));
  EXPECT_EQ(a.Data(), data);
  EXPECT_EQ(a.DataOffset(), 9);

  // Unit dimensions go only when there are more than two dimensions. An array of nothing but ones
  // keeps two of them, while {1, 5, 1} comes down to a single dimension.
  struct {
    std::vector<int> extents, dims, steps;
    int dimsNum;
  } const kCases[] = {
      {{1, 5}, {1, 5}, {1, 1}, 2},          // two dimensions are never squeezed
      {{4, 3, 2}, {4, 3, 2}, {1, 4, 12}, 3},
      {{1, 1, 1}, {1, 1}, {1, 1}, 2},
      {{1, 5, 1}, {5}, {1}, 1},
  };
  for (const auto& c : kCases) {
    ProbeArray b(ipp32f, Vec(c.extents));
    b.Squeeze();
    EXPECT_EQ(b.GetDimsNum(), c.dimsNum) << c.extents.size();
    EXPECT_EQ(Values(b.GetDims()), c.dims);
    EXPECT_EQ(Values(b.GetSteps()), c.steps);
    EXPECT_EQ(Values(b.GetRoiStarts()), std::vector<int>(c.dims.size(), 0));
    EXPECT_EQ(Values(b.GetRoiSizes()), c.dims);
  }
  // With one dimension left, the memory counts as one row of 5 and the row step is 0, as after a
  // reshape to 1-D.
  ProbeArray line(ipp32f, Vec({1, 5, 1}));
  line.Squeeze();
  EXPECT_EQ(MemOf(line), (std::vector<int>{5, 1}));
  EXPECT_EQ(line.GetRowStep(), 0);
}

TEST(ArrayNShape, ExtendDimensionAppendsUnitDimensions) {
  ProbeArray a(ipp32f, Vec({4, 3}));
  a.SetRoi(Vec({1, 1}), Vec({2, 2}));
  const Snapshot before = Snap(a);
  // Each added dimension has extent 1, start 0 and size 1. Its step is the 4 * 3 = 12 elements
  // below it, and a further unit dimension repeats that 12.
  a.ExtendDimension(4);
  EXPECT_EQ(a.GetDimsNum(), 4);
  EXPECT_EQ(Values(a.GetDims()), (std::vector<int>{4, 3, 1, 1}));
  EXPECT_EQ(Values(a.GetSteps()), (std::vector<int>{1, 4, 12, 12}));
  EXPECT_EQ(Values(a.GetRoiStarts()), (std::vector<int>{1, 1, 0, 0}));
  EXPECT_EQ(Values(a.GetRoiSizes()), (std::vector<int>{2, 2, 1, 1}));
  EXPECT_EQ(RoiOf(a), before.roi);
  EXPECT_EQ(a.GetRowStep(), before.rowStep);
  EXPECT_EQ(a.GetPlaneStep(), before.planeStep);
  EXPECT_EQ(a.Data(), before.data);

  ProbeArray b(ipp8u, Vec({2, 3, 4}));
  const Snapshot unchanged = Snap(b);
  // Asking for fewer dimensions than the array has does nothing; it neither shrinks the array nor
  // throws.
  b.ExtendDimension(2);
  EXPECT_EQ(Snap(b), unchanged);
}

TEST(ArrayNShape, ReshapeGivesNewExtentsAndLayout) {
  // Each case accounts for all 24 elements once the channels are counted, as in 4 * 2 * 3 for the
  // planar one. Planar stacks its planes, giving a memory height of 2 * 3 = 6, while interleaved
  // steps count pixels, so its row step is 4 and not 12.
  struct {
    const char* name;
    std::vector<int> extents;
    eChannelsType layout;
    std::vector<int> steps, mem;
    int planesNum, rowStep, planeStep;  // steps in elements of 4 bytes
  } const kCases[] = {
      {"to 2-D", {6, 4}, C1, {1, 6}, {6, 4}, 1, 6, 24},
      {"to planar", {4, 2}, P3, {1, 4}, {4, 6}, 3, 4, 8},
      {"to 1-D", {24}, C1, {1}, {24, 1}, 1, 0, 24},
      {"to interleaved", {4, 2}, C3, {1, 4}, {4, 2}, 1, 4, 8},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProbeArray a(ipp32f, Vec({4, 3, 2}));
    // This puts the data pointer at element 1 + 4 + 12 = 17, so the check against the origin below
    // can fail if the ROI is not reset.
    a.SetRoi(Vec({1, 1, 1}), Vec({2, 2, 1}));
    a.Reshape(Vec(c.extents), c.layout);
    EXPECT_EQ(a.GetChannelType(), c.layout);
    EXPECT_EQ(Values(a.GetDims()), c.extents);
    EXPECT_EQ(Values(a.GetSteps()), c.steps);
    EXPECT_EQ(Values(a.GetRoiStarts()), std::vector<int>(c.extents.size(), 0));
    EXPECT_EQ(Values(a.GetRoiSizes()), c.extents);
    EXPECT_EQ(MemOf(a), c.mem);
    EXPECT_EQ(a.GetPlanesNum(), c.planesNum);
    EXPECT_EQ(a.GetRowStep(), c.rowStep * 4);
    EXPECT_EQ(a.GetPlaneStep(), c.planeStep * 4);
    // Regression: the whole-array ROI starts at the origin, not at the old ROI's first element.
    EXPECT_EQ(a.Data(), a.Origin());
    EXPECT_EQ(a.GetNumEl(), 24);
  }
  ProbeArray rgb(ipp8u, Vec({5, 3}), C3);
  // The count matches because 5 * 3 * 3 = 5 * 9 = 45. Without a layout argument the result is
  // single channel, whatever the array was before.
  rgb.Reshape(Vec({5, 9}));
  EXPECT_EQ(rgb.GetChannelType(), C1);
}

TEST(ArrayNShape, ReshapeRefusalsLeaveTheArrayUnchanged) {
  // The two negatives multiply to the right count of 24, so the sign of each extent has to be
  // checked on its own. Three channels on 4 * 3 * 2 would need 72 elements.
  struct {
    const char* name;
    std::vector<int> extents;
    // Kept as int so the table can hold 14, which is cast to the layout type at the call.
    int layout;
    const char* text;
  } const kCases[] = {
      {"count differs", {5, 5}, C1, "Reshape must preserve the number of elements"},
      {"channels make the count differ", {4, 3, 2}, C3,
       "Reshape must preserve the number of elements"},
      {"two negatives", {-4, -6}, C1, "Illegal input value"},
      {"invalid layout", {4, 6}, 14, "Illegal input value"},
      {"zero beside huge", {0, 65536, 65536}, C1, "Reshape must preserve the number of elements"},
  };
  for (const auto& c : kCases) {
    SCOPED_TRACE(c.name);
    ProbeArray a(ipp32f, Vec({4, 3, 2}));
    // A ROI smaller than the array makes a partly applied reshape visible, since a reshape resets
    // the ROI.
    a.SetRoi(Vec({1, 0, 1}), Vec({2, 2, 1}));
    const Snapshot before = Snap(a);
    const CVector2<int> e = Vec(c.extents);
    EXPECT_EQ(ThrownMessage([&] { a.Reshape(e, static_cast<eChannelsType>(c.layout)); }),
              Msg(c.text));
    EXPECT_EQ(Snap(a), before);
  }
  // An empty array reshaped to zero elements beside huge extents would overflow its steps.
  ProbeArray empty(ipp32f, Vec({0, 3}));
  // Zero elements match the empty array's own count, so the count check lets this through and a
  // different message is expected.
  EXPECT_EQ(ThrownMessage([&] { empty.Reshape(Vec({0, 65536, 65536})); }),
            Msg("Illegal input value"));
}

TEST(ArrayNShape, SqueezeOfAnEmptyRoiStartingPastAUnitDimensionKeepsDataOnTheRoi) {
  // Regression (found by fuzzing): an empty ROI may start at 1 in a dimension of extent 1.
  // Squeezing that dimension away left the data pointer where the old start put it, past the
  // first element of the new, non-empty ROI (past the block's end when all extents are 1).
  ProbeArray a(ipp8u, Vec({4, 1, 3}));
  // The old start stands at element 1 + 1 * 4 + 2 * 4 = 13, past the 12 elements of the block; the
  // squeezed ROI starts at 1 + 2 * 4 = 9.
  a.SetRoi(Vec({1, 1, 2}), Vec({2, 0, 1}));
  a.Squeeze();
  EXPECT_EQ(Values(a.GetRoiStarts()), (std::vector<int>{1, 2}));
  EXPECT_EQ(Values(a.GetRoiSizes()), (std::vector<int>{2, 1}));
  EXPECT_EQ(a.DataOffset(), 9);

  ProbeArray unit(ipp32f, Vec({1, 1, 1}));
  // Start 1 is already past the single element, so the pointer has to return to the origin.
  unit.SetRoi(Vec({0, 1, 0}), Vec({1, 0, 1}));
  unit.Squeeze();
  EXPECT_EQ(Values(unit.GetRoiSizes()), (std::vector<int>{1, 1}));
  EXPECT_EQ(unit.Data(), unit.Origin());
}

TEST(ArrayNShape, ReshapeOfAPlaneViewCannotReachPastTheBlock) {
  // Regression (found by fuzzing): a plane view keeps the element count of its whole array while
  // its origin lies inside the block, so reshaping it to that count made an array that ran past
  // the block's end. Only a view whose origin is the block's start (plane 0) may be reshaped.
  ProbeArray a(ipp32f, Vec({4, 3, 5}));
  ProbeArray plane(ipp8u, Vec({1}));
  a.GetLogicalPlane(2, plane);
  const Snapshot before = Snap(plane);
  // The view's own count is 60, so the count alone would allow this, but its origin is element 24
  // and 60 more would end at 84.
  EXPECT_EQ(ThrownMessage([&] { plane.Reshape(Vec({60})); }),
            Msg("Reshape must preserve the number of elements"));
  EXPECT_EQ(Snap(plane), before);

  a.GetLogicalPlane(0, plane);
  plane.Reshape(Vec({60}));
  EXPECT_EQ(Values(plane.GetDims()), (std::vector<int>{60}));
  EXPECT_EQ(plane.Origin(), a.Origin());
}

TEST(ArrayNShape, SetRows2ChannelsReadsRowsAsPlanes) {
  ProbeArray a(ipp16u, Vec({10, 3}));
  a.SetRows2Channels();
  EXPECT_EQ(a.GetChannelType(), P3);
  // The array reports two dimensions although its dimension vector has three entries, and the
  // plane count stays 1 despite the planar layout. Each plane is one row, so row step and plane
  // step are both 10 * 2 = 20 bytes.
  EXPECT_EQ(a.GetDimsNum(), 2);
  EXPECT_EQ(a.GetDims().GetSize(), 3);
  EXPECT_EQ(Values(a.GetDims()), (std::vector<int>{10, 1, 1}));
  EXPECT_EQ(a.GetWidth(), 10);
  EXPECT_EQ(a.GetHeight(), 1);
  EXPECT_EQ(a.GetRowStep(), 20);
  EXPECT_EQ(a.GetPlaneStep(), 20);
  EXPECT_EQ(a.GetPlanesNum(), 1);

  // The number of rows picks the layout, and a one-dimensional array counts as one row.
  struct {
    std::vector<int> extents;
    eChannelsType layout;
  } const kLayouts[] = {{{10, 1}, C1}, {{10, 2}, P2}, {{10, 4}, P4}, {{10}, C1}};
  for (const auto& c : kLayouts) {
    ProbeArray b(ipp8u, Vec(c.extents));
    b.SetRows2Channels();
    EXPECT_EQ(b.GetChannelType(), c.layout) << c.extents.size();
  }

  struct {
    const char* name;
    ProbeArray array;
    const char* text;
  } kRefusals[] = {
      {"five rows", ProbeArray(ipp8u, Vec({10, 5})), "Illegal input value"},
      {"empty rows", ProbeArray(ipp8u, Vec({10, 0})), "Illegal input value"},
      {"planar", ProbeArray(ipp8u, Size2d<int>{4, 3}, P3), "number of planes must be 1"},
  };
  for (auto& c : kRefusals) {
    SCOPED_TRACE(c.name);
    const Snapshot before = Snap(c.array);
    EXPECT_EQ(ThrownMessage([&] { c.array.SetRows2Channels(); }), Msg(c.text));
    EXPECT_EQ(Snap(c.array), before);
  }
}

TEST(ArrayNShape, SetChannels2PlanesStacksThePlanes) {
  // Only a planar array has planes to stack, here 3 of height 3 into 9. The 3-D array already has
  // a memory height of 3 * 5 = 15, and interleaved channels stay within their rows.
  struct {
    const char* name;
    ProbeArray array;
    int planesNum, height;
  } kCases[] = {
      {"planar", ProbeArray(ipp8u, Size2d<int>{5, 3}, P3), 3, 9},
      {"interleaved", ProbeArray(ipp8u, Size2d<int>{5, 3}, C3), 1, 3},
      {"3-D single channel", ProbeArray(ipp8u, Vec({4, 3, 5})), 1, 15},
  };
  for (auto& c : kCases) {
    SCOPED_TRACE(c.name);
    // The snapshot is taken before the call and then patched with the few fields that may change,
    // so a change to any other recorded field fails the comparison.
    Snapshot expected = Snap(c.array);
    c.array.SetChannels2Planes();
    EXPECT_EQ(c.array.GetChannelType(), C1);
    EXPECT_EQ(c.array.GetPlanesNum(), c.planesNum);
    EXPECT_EQ(c.array.GetHeight(), c.height);
    expected.layout = C1;
    expected.planesNum = c.planesNum;
    // The entries are x, y, width and height, so index 3 is the ROI's height.
    expected.roi[3] = c.height;
    EXPECT_EQ(Snap(c.array), expected);  // nothing else changes
  }
}
