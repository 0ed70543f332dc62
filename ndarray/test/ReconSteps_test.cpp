/*
 * Checks that a ReconSteps object builds its full, leading and trailing step lists from one mask,
 * and that copies share those lists by reference count. The full list drops the centre's zero step
 * but is padded to the sum of the mask values, and the other two are its split by sign.
 */
#include <ndarray/ReconSteps.h>

#include <vector>

#include <gtest/gtest.h>

#include <ndarray/Exception.h>

#include "TestSupport.h"

using namespace ndarray_test;

namespace {

constexpr int W = 12;

}  // namespace

TEST(ReconSteps, SplitsConnectivityIntoLeadingAndTrailingSteps) {
  struct Case {
    const char* name;
    std::vector<int> extents;
    std::vector<int> values;
    std::vector<int> full, leading, trailing;
  };
  // A centre of one leaves a padding zero in the full list, and that zero lands in both halves;
  // the ring has none. The 2 x 2 mask is centred on its first element, so no step is negative and
  // its trailing list is just {0}.
  const Case cases[] = {
      {"3 x 3 ones", {3, 3}, std::vector<int>(9, 1),
       {-1 - W, -W, 1 - W, -1, 1, W - 1, W, W + 1, 0},
       {1, W - 1, W, W + 1, 0},
       {-1 - W, -W, 1 - W, -1, 0}},
      {"cross", {3, 3}, {0, 1, 0, 1, 1, 1, 0, 1, 0},
       {-W, -1, 1, W, 0}, {1, W, 0}, {-W, -1, 0}},
      {"ring", {3, 3}, {1, 1, 1, 1, 0, 1, 1, 1, 1},
       {-1 - W, -W, 1 - W, -1, 1, W - 1, W, W + 1},
       {1, W - 1, W, W + 1},
       {-1 - W, -W, 1 - W, -1}},
      {"2 x 2 ones", {2, 2}, {1, 1, 1, 1}, {1, W, W + 1, 0}, {1, W, W + 1, 0}, {0}},
      {"all zero", {3, 3}, std::vector<int>(9, 0), {}, {}, {}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const ReconSteps r(2, Vec({1, W}), Mask(c.extents, c.values));
    EXPECT_EQ(c.full, Values(r.FullSteps));
    EXPECT_EQ(c.leading, Values(r.LeadingSteps));
    EXPECT_EQ(c.trailing, Values(r.TrailingSteps));
  }
}

TEST(ReconSteps, CopiesShareTheListsAndOutliveTheSource) {
  const ArrayNT<unsigned char> cross = Mask({3, 3}, {0, 1, 0, 1, 1, 1, 0, 1, 0});
  ReconSteps* source = new ReconSteps(2, Vec({1, W}), cross);
  ReconSteps copy(*source);
  // Starts with lists of its own, which the assignment must give up for the source's.
  ReconSteps assigned(2, Vec({1, W}), Mask({1}, {1}));
  assigned = *source;
  EXPECT_EQ(source->FullSteps.GetData(), copy.FullSteps.GetData());
  EXPECT_EQ(source->TrailingSteps.GetData(), assigned.TrailingSteps.GetData());
  // The source, the copy and the assigned object hold one list; deleting the source brings the
  // count to 2.
  EXPECT_EQ(3, source->LeadingSteps.GetReferenceNum());
  delete source;

  EXPECT_EQ((std::vector<int>{-W, -1, 1, W, 0}), Values(copy.FullSteps));
  EXPECT_EQ((std::vector<int>{1, W, 0}), Values(assigned.LeadingSteps));
  EXPECT_EQ((std::vector<int>{-W, -1, 0}), Values(assigned.TrailingSteps));
  EXPECT_EQ(2, copy.LeadingSteps.GetReferenceNum());

  ReconSteps& alias = copy;
  // Self-assignment must neither free the shared lists nor add a reference, so the count stays at
  // 2.
  copy = alias;
  EXPECT_EQ(2, copy.FullSteps.GetReferenceNum());
  EXPECT_EQ((std::vector<int>{-W, -1, 1, W, 0}), Values(copy.FullSteps));
}

TEST(ReconSteps, RefusesConnectivityOfMoreDimensionsThanTheImage) {
  try {
    ReconSteps(2, Vec({1, W, W * W}), Mask({3, 3, 3}, std::vector<int>(27, 1)));
    ADD_FAILURE() << "no exception";
  } catch (const Exception& e) {
    EXPECT_EQ(
        "Error Message: Connectivity array must have equal or lower dimension than the image "
        "dimension.",
        e.GetErrMessage());
    // The refusal carries code 0, and its message text gains the "Error Message: " prefix.
    EXPECT_EQ(0, e.GetErrCode());
  }
}
