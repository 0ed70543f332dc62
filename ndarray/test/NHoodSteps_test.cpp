/*
 * Checks how a small mask around a centre becomes a list of index steps in a larger image, against
 * tables written out by hand. The kernel functions turn non-zero mask elements into subscript
 * offsets, steps and kernel indices for a given centre. The full-step function finds the centre
 * itself, can drop the zero step and pads its list with zeros, and the split functions then divide
 * such a list by sign. Many outputs start with marker values, which shows whether a call replaced
 * them or, after a refusal, left them alone.
 */
#include <ndarray/NHoodSteps.h>

#include <vector>

#include <gtest/gtest.h>

#include <ndarray/Exception.h>

#include "TestSupport.h"

using namespace ndarray_test;

namespace {

constexpr int W = 10;  // row step of the target image
// Rows per plane, so W * H = 70 is the step of the third dimension.
constexpr int H = 7;

// Masks below: each row of an initialiser is one row (fixed dimension 1) of a 2-D mask.
const std::vector<int> kOnes = {1, 1, 1,
                                1, 1, 1,
                                1, 1, 1};
const std::vector<int> kCross = {0, 1, 0,
                                 1, 1, 1,
                                 0, 1, 0};
// The zero in the middle means that no zero step arises when this mask is centred at (1, 1).
const std::vector<int> kRing = {1, 1, 1,
                                1, 0, 1,
                                1, 1, 1};

}  // namespace

// An offset row is the member's subscripts minus the centre, and its step is the sum of offset
// times array step. The first member of the 3 x 3 ones has offsets (-1, -1), so its step is -1 - W
// = -11. Members come with dimension 0 running fastest, and all three outputs share that order.
TEST(NHoodSteps, KernelTablesListMembersInStriderOrder) {
  struct Case {
    const char* name;
    std::vector<int> extents;
    // The crosses of 255 and of 2 expect the same tables: a member is listed once, whatever its
    // non-zero value.
    std::vector<int> values;
    std::vector<int> roiStarts, roiSizes;  // empty: the whole kernel
    std::vector<int> centre;
    // May have more entries than the kernel has dimensions; the 3-D image case expects the third
    // step to play no part.
    std::vector<int> arraySteps;
    std::vector<std::vector<int>> offsets;  // one row per member
    std::vector<int> steps;
    // Column-major position in the whole kernel: subscripts (1, 1) of the 4 x 4 case give 1 + 1 *
    // 4 = 5.
    std::vector<int> indices;
  };
  // In the 3-D kernel case the centre is (0, 0, 1), so element (0, 0, 0) lies one plane back at -W
  // * H = -70, and element (1, 1, 1) lies in the centre's own plane at 1 + W = 11.
  const Case cases[] = {
      {"3 x 3 ones", {3, 3}, kOnes, {}, {}, {1, 1}, {1, W},
       {{-1, -1}, {0, -1}, {1, -1}, {-1, 0}, {0, 0}, {1, 0}, {-1, 1}, {0, 1}, {1, 1}},
       {-1 - W, -W, 1 - W, -1, 0, 1, W - 1, W, W + 1},
       {0, 1, 2, 3, 4, 5, 6, 7, 8}},
      {"cross of 255", {3, 3}, {0, 255, 0, 255, 255, 255, 0, 255, 0}, {}, {}, {1, 1}, {1, W},
       {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}},
       {-W, -1, 0, 1, W},
       {1, 3, 4, 5, 7}},
      {"cross of 2", {3, 3}, {0, 2, 0, 2, 2, 2, 0, 2, 0}, {}, {}, {1, 1}, {1, W},
       {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}},
       {-W, -1, 0, 1, W},
       {1, 3, 4, 5, 7}},
      {"centre at the corner", {3, 3}, kRing, {}, {}, {0, 0}, {1, W},
       {{0, 0}, {1, 0}, {2, 0}, {0, 1}, {2, 1}, {0, 2}, {1, 2}, {2, 2}},
       {0, 1, 2, W, W + 2, 2 * W, 2 * W + 1, 2 * W + 2},
       {0, 1, 2, 3, 5, 6, 7, 8}},
      // Members come from the ROI only and keep full-kernel subscripts and indices.
      {"4 x 4 with a 2 x 2 ROI", {4, 4}, std::vector<int>(16, 1), {1, 1}, {2, 2}, {1, 1},
       {1, W},
       {{0, 0}, {1, 0}, {0, 1}, {1, 1}},
       {0, 1, W, W + 1},
       {5, 6, 9, 10}},
      {"2-D kernel on a 3-D image", {3, 3}, kCross, {}, {}, {1, 1}, {1, W, W * H},
       {{0, -1}, {-1, 0}, {0, 0}, {1, 0}, {0, 1}},
       {-W, -1, 0, 1, W},
       {1, 3, 4, 5, 7}},
      {"3-D kernel", {2, 2, 2}, {1, 0, 0, 0, 0, 0, 0, 1}, {}, {}, {0, 0, 1}, {1, W, W * H},
       {{0, 0, -1}, {1, 1, 0}},
       {-W * H, 1 + W},
       {0, 7}},
      {"no member", {3, 3}, std::vector<int>(9, 0), {}, {}, {1, 1}, {1, W}, {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArrayNT<unsigned char> kernel = Mask(c.extents, c.values);
    if (!c.roiStarts.empty()) kernel.SetRoi(Vec(c.roiStarts), Vec(c.roiSizes));
    const int dims = static_cast<int>(c.extents.size());

    // Left without type or size, since the call has to set both.
    Array2dT<int> table;
    NHoodSteps::GetKernelSubIndices(kernel, Vec(c.centre), table);
    EXPECT_EQ(ipp32s, table.GetDataType());
    ASSERT_EQ(dims, table.GetWidth());
    // Stops the test before the loop below can index past the rows of c.offsets. With no member
    // the table still has one column per dimension, but height 0.
    ASSERT_EQ(static_cast<int>(c.offsets.size()), table.GetHeight());
    for (int k = 0; k < table.GetHeight(); ++k)
      for (int d = 0; d < dims; ++d) EXPECT_EQ(c.offsets[k][d], table(k, d)) << k << "," << d;

    CVector2<int> steps = Vec({99});
    NHoodSteps::GetKernelSteps(Vec(c.arraySteps), kernel, Vec(c.centre), steps);
    EXPECT_EQ(c.steps, Values(steps));

    CVector2<int> steps5;
    // Two stale entries here and an empty steps5 above make the call both grow and shrink its
    // outputs, down to no entries in the last case.
    CVector2<int> indices = Vec({99, 99});
    NHoodSteps::GetKernelSteps(Vec(c.arraySteps), kernel, Vec(c.centre), steps5, indices);
    EXPECT_EQ(c.steps, Values(steps5));
    EXPECT_EQ(c.indices, Values(indices));
  }
}

// A refused call must leave its output as it was, so the inputs have to be checked before anything
// is written. The markers 42, 43 and 44 stand for a caller's earlier results.
TEST(NHoodSteps, KernelFunctionsRefuseShortInputsAndKeepOutputs) {
  const ArrayNT<unsigned char> kernel3d = Mask({2, 2, 2}, std::vector<int>(8, 1));
  const ArrayNT<unsigned char> kernel2d = Mask({3, 3}, kOnes);
  CVector2<int> steps = Vec({42});
  CVector2<int> indices = Vec({43});
  Array2dT<int> table;
  table.Init(ipp32s, Size2d<int>{1, 1}, C1);
  table(0, 0) = 44;

  // Two array steps cannot place a kernel of three dimensions, so both overloads refuse it.
  ExpectFailure("Kernel dimensions exceeding array ones.",
                [&] { NHoodSteps::GetKernelSteps(Vec({1, W}), kernel3d, Vec({0, 0, 0}), steps); });
  ExpectFailure("Kernel dimensions exceeding array ones.", [&] {
    NHoodSteps::GetKernelSteps(Vec({1, W}), kernel3d, Vec({0, 0, 0}), steps, indices);
  });
  // A centre with fewer entries than the kernel has dimensions.
  ExpectFailure("index is out of range",
                [&] { NHoodSteps::GetKernelSteps(Vec({1, W}), kernel2d, Vec({1}), steps); });
  ExpectFailure("index is out of range", [&] {
    NHoodSteps::GetKernelSteps(Vec({1, W}), kernel2d, Vec({1}), steps, indices);
  });
  ExpectFailure("index is out of range",
                [&] { NHoodSteps::GetKernelSubIndices(kernel2d, Vec({1}), table); });
  EXPECT_EQ(std::vector<int>{42}, Values(steps));
  EXPECT_EQ(std::vector<int>{43}, Values(indices));
  // Read before the successful call below, which replaces the 1 x 1 table with one of 3 columns
  // and 8 rows.
  EXPECT_EQ(44, table(0, 0));

  // The sub-index table needs no array steps, so a kernel of any dimension count is fine.
  NHoodSteps::GetKernelSubIndices(kernel3d, Vec({0, 0, 0}), table);
  EXPECT_EQ(3, table.GetWidth());
  EXPECT_EQ(8, table.GetHeight());
}

// Regression: an output that is also an input must not free the input before it is read.
TEST(NHoodSteps, KernelStepsOutputThatIsAlsoAnInputReadsTheOldValues) {
  const ArrayNT<unsigned char> kernel = Mask({3, 3}, kCross);
  CVector2<int> steps = Vec({1, W});
  // The two array steps are still needed while five results are produced, so the output's storage
  // may be replaced only after the last read.
  NHoodSteps::GetKernelSteps(steps, kernel, Vec({1, 1}), steps);
  EXPECT_EQ((std::vector<int>{-W, -1, 0, 1, W}), Values(steps));

  CVector2<int> centre = Vec({1, 1});
  // The same rule for the centre, which is subtracted from every member's subscripts; overwriting
  // it early would shift the later offsets.
  NHoodSteps::GetKernelSteps(Vec({1, W}), kernel, centre, centre);
  EXPECT_EQ((std::vector<int>{-W, -1, 0, 1, W}), Values(centre));
}

// The expected length is the sum of all mask values, with the steps in front and zeros behind.
// Nine twos give 18 entries, 9 steps and 9 zeros. Dropping the zero step does not shorten the
// list: the cross sums to 5 and keeps 4 steps and one trailing zero. The centre is (extent - 1) /
// 2 in each dimension, 1 for an extent of 3 and 0 for 2.
TEST(NHoodSteps, FullStepTables) {
  struct Case {
    const char* name;
    std::vector<int> extents;
    std::vector<int> values;
    std::vector<int> roiStarts, roiSizes;
    // Given apart from the array steps: the 1-D case has two image dimensions but one step, which
    // is enough for its mask.
    int imageDims;
    std::vector<int> arraySteps;
    bool dropZero;
    std::vector<int> steps;  // then trailingZeros zeros
    int trailingZeros;
  };
  const Case cases[] = {
      {"3 x 3 ones", {3, 3}, kOnes, {}, {}, 2, {1, W}, false,
       {-1 - W, -W, 1 - W, -1, 0, 1, W - 1, W, W + 1}, 0},
      {"3 x 3 ones, no zero", {3, 3}, kOnes, {}, {}, 2, {1, W}, true,
       {-1 - W, -W, 1 - W, -1, 1, W - 1, W, W + 1}, 1},
      {"cross", {3, 3}, kCross, {}, {}, 2, {1, W}, true, {-W, -1, 1, W}, 1},
      {"ring", {3, 3}, kRing, {}, {}, 2, {1, W}, true,
       {-1 - W, -W, 1 - W, -1, 1, W - 1, W, W + 1}, 0},
      {"2 x 2 ones", {2, 2}, {1, 1, 1, 1}, {}, {}, 2, {1, W}, false, {0, 1, W, W + 1}, 0},
      {"2 x 2 ones, no zero", {2, 2}, {1, 1, 1, 1}, {}, {}, 2, {1, W}, true, {1, W, W + 1}, 1},
      {"3 x 3 twos", {3, 3}, std::vector<int>(9, 2), {}, {}, 2, {1, W}, false,
       {-1 - W, -W, 1 - W, -1, 0, 1, W - 1, W, W + 1}, 9},
      {"3 x 3 of 255", {3, 3}, std::vector<int>(9, 255), {}, {}, 2, {1, W}, true,
       {-1 - W, -W, 1 - W, -1, 1, W - 1, W, W + 1}, 255 * 9 - 8},
      {"2-D mask on a 3-D image", {3, 3}, kCross, {}, {}, 3, {1, W, W * H}, true,
       {-W, -1, 1, W}, 1},
      {"6-connected 3-D", {3, 3, 3},
       {0, 0, 0, 0, 1, 0, 0, 0, 0,
        0, 1, 0, 1, 1, 1, 0, 1, 0,
        0, 0, 0, 0, 1, 0, 0, 0, 0},
       {}, {}, 3, {1, W, W * H}, true, {-W * H, -W, -1, 1, W, W * H}, 1},
      {"1-D", {3}, {1, 1, 1}, {}, {}, 2, {1}, false, {-1, 0, 1}, 0},
      // The ROI picks the members; the centre and the length come from the whole mask.
      {"ROI of a 3 x 3", {3, 3}, kOnes, {1, 1}, {2, 2}, 2, {1, W}, false, {0, 1, W, W + 1}, 5},
      {"all zero", {3, 3}, std::vector<int>(9, 0), {}, {}, 2, {1, W}, true, {}, 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArrayNT<unsigned char> mask = Mask(c.extents, c.values);
    if (!c.roiStarts.empty()) mask.SetRoi(Vec(c.roiStarts), Vec(c.roiSizes));
    std::vector<int> expected = c.steps;
    // Appends the padding zeros, 255 * 9 - 8 = 2287 of them in the longest case.
    expected.resize(expected.size() + static_cast<size_t>(c.trailingZeros), 0);

    CVector2<int> steps = Vec({99, 99});
    NHoodSteps::GetFullStep(c.imageDims, Vec(c.arraySteps), mask, steps, c.dropZero);
    EXPECT_EQ(expected, Values(steps));
  }
}

// The first call gives a step for each mask dimension and is still refused, because the image has
// only two. The second passes that check with three dimensions but lacks the third step.
TEST(NHoodSteps, FullStepRefusalsKeepTheOutput) {
  const ArrayNT<unsigned char> mask3d = Mask({3, 3, 3}, std::vector<int>(27, 1));
  CVector2<int> steps = Vec({42});
  ExpectFailure(
      "Connectivity array must have equal or lower dimension than the image dimension.",
      [&] { NHoodSteps::GetFullStep(2, Vec({1, W, W * H}), mask3d, steps, true); });
  // Array steps with fewer entries than the mask has dimensions.
  ExpectFailure("index is out of range",
                [&] { NHoodSteps::GetFullStep(3, Vec({1, W}), mask3d, steps, true); });
  EXPECT_EQ(std::vector<int>{42}, Values(steps));
}

// Regression: a plane view's origin lies inside a larger block while its element count is the
// whole block's; the length must be summed from the origin to the end of the block only.
TEST(NHoodSteps, FullStepOfPlaneViewSumsWithinItsBlock) {
  // Two planes of nine ones, so plane 1 starts at element 9 of the block.
  std::vector<int> values(18, 1);
  const ArrayNT<unsigned char> mask = Mask({3, 3, 2}, values);
  ArrayNT<unsigned char> plane(Size2d<int>{1, 1});
  mask.GetLogicalPlane(1, plane);
  // Confirms that the plane is a view into the mask's block and not a copy; otherwise the case
  // under test would not arise.
  ASSERT_EQ(mask.GetOriginPtr() + 9, plane.GetOriginPtr());

  CVector2<int> steps;
  NHoodSteps::GetFullStep(2, Vec({1, W}), plane, steps, false);
  // Nine ones from the origin to the block's end give nine entries and no padding.
  EXPECT_EQ((std::vector<int>{-1 - W, -W, 1 - W, -1, 0, 1, W - 1, W, W + 1}), Values(steps));
}

// Order is kept, and a zero goes into both lists: {-3, 0, 2} splits into {0, 2} and {-3, 0}.
TEST(NHoodSteps, LeadingAndTrailingSplit) {
  struct Case {
    std::vector<int> steps, leading, trailing;
  };
  const Case cases[] = {
      {{-3, 0, 2}, {0, 2}, {-3, 0}},
      {{}, {}, {}},
      {{5, -5}, {5}, {-5}},
      {{-1 - W, -W, 1 - W, -1, 1, W - 1, W, W + 1, 0},
       {1, W - 1, W, W + 1, 0},
       {-1 - W, -W, 1 - W, -1, 0}},
  };
  for (const Case& c : cases) {
    // Either value of the flag must give the same lists.
    for (bool flag : {false, true}) {
      CVector2<int> leading = Vec({7});
      // Longer than any expected result, while the marker for leading is shorter than most, so
      // both resizing directions are covered.
      CVector2<int> trailing = Vec({7, 7, 7, 7, 7, 7, 7, 7, 7, 7, 7});
      NHoodSteps::GetLeadingStep(Vec(c.steps), leading, flag);
      NHoodSteps::GetTralierStep(Vec(c.steps), trailing, flag);
      EXPECT_EQ(c.leading, Values(leading));
      EXPECT_EQ(c.trailing, Values(trailing));

      // In place: the input is read in full before it is replaced.
      CVector2<int> inPlace = Vec(c.steps);
      NHoodSteps::GetLeadingStep(inPlace, inPlace, flag);
      EXPECT_EQ(c.leading, Values(inPlace));
      // Restored because the call above has left only the leading half in it.
      inPlace = Vec(c.steps);
      NHoodSteps::GetTralierStep(inPlace, inPlace, flag);
      EXPECT_EQ(c.trailing, Values(inPlace));
    }
  }
}
