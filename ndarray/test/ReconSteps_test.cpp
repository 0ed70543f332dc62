#include <ndarray/ReconSteps.h>

#include <string>
#include <vector>

#include <gtest/gtest.h>

#include <ndarray/Exception.h>

namespace {

constexpr int W = 12;

CVector2<int> Vec(const std::vector<int>& values) {
  CVector2<int> v(static_cast<int>(values.size()));
  for (size_t i = 0; i < values.size(); ++i) v[static_cast<int>(i)] = values[i];
  return v;
}

std::vector<int> Values(const CVector2<int>& v) {
  return std::vector<int>(v.GetData(), v.GetData() + v.GetSize());
}

ArrayNT<unsigned char> Mask(const std::vector<int>& extents, const std::vector<int>& values) {
  ArrayNT<unsigned char> mask(Vec(extents));
  for (size_t i = 0; i < values.size(); ++i)
    mask.GetOriginPtr()[i] = static_cast<unsigned char>(values[i]);
  return mask;
}

}  // namespace

TEST(ReconSteps, SplitsConnectivityIntoLeadingAndTrailingSteps) {
  struct Case {
    const char* name;
    std::vector<int> extents;
    std::vector<int> values;
    std::vector<int> full, leading, trailing;
  };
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
  ReconSteps assigned(2, Vec({1, W}), Mask({1}, {1}));
  assigned = *source;
  EXPECT_EQ(source->FullSteps.GetData(), copy.FullSteps.GetData());
  EXPECT_EQ(source->TrailingSteps.GetData(), assigned.TrailingSteps.GetData());
  EXPECT_EQ(3, source->LeadingSteps.GetReferenceNum());
  delete source;

  EXPECT_EQ((std::vector<int>{-W, -1, 1, W, 0}), Values(copy.FullSteps));
  EXPECT_EQ((std::vector<int>{1, W, 0}), Values(assigned.LeadingSteps));
  EXPECT_EQ((std::vector<int>{-W, -1, 0}), Values(assigned.TrailingSteps));
  EXPECT_EQ(2, copy.LeadingSteps.GetReferenceNum());

  ReconSteps& alias = copy;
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
    EXPECT_EQ(0, e.GetErrCode());
  }
}
