#include <ndarray/IndexConversion.h>
#include <ndarray/Strider.h>

#include <random>
#include <vector>

#include <gtest/gtest.h>

#include "ReferenceWalk.h"
#include "TestSupport.h"

using namespace ndarray_test;

namespace {

struct Visit {
  int index;
  std::vector<int> subs;  // full-array subscripts
};

// Every ROI position in column-major order, by the reference's plain odometer over the ROI and
// its index of each position (no carry steps involved).
std::vector<Visit> Enumerate(const std::vector<int>& starts, const std::vector<int>& sizes,
                             const std::vector<int>& steps) {
  reference::Box box{starts, starts, steps};
  for (size_t d = 0; d < starts.size(); ++d) box.end[d] += sizes[d];
  std::vector<Visit> out;
  if (box.Empty()) return out;
  std::vector<int> sub = box.start;
  do {
    out.push_back({static_cast<int>(box.IndexOf(sub)), sub});
  } while (box.Next(sub));
  return out;
}

}  // namespace

// Random arrays of 1 to 5 dimensions with a random ROI: the Strider's walk, both ways and run by
// run, equals a brute-force enumeration of the ROI, and Sub2Ind / Ind2Sub agree with every position.
TEST(StriderRandomised, WalkAndIndexConversionAgreeWithEnumeration) {
  std::mt19937 random(20240611u);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };

  for (int trial = 0; trial < 300; ++trial) {
    const int n = uniform(1, 5);
    std::vector<int> extents(n), starts(n), sizes(n);
    for (int d = 0; d < n; ++d) {
      extents[d] = uniform(1, 6);
      starts[d] = uniform(0, extents[d] - 1);
      // Mostly non-empty ROIs; now and then an empty extent.
      sizes[d] = uniform(0, 19) == 0 ? 0 : uniform(1, extents[d] - starts[d]);
    }
    SCOPED_TRACE(::testing::Message() << "trial " << trial << ", " << n << " dimensions");

    ArrayN array(ipp8u, Vec(extents), C1);
    array.SetRoi(Vec(starts), Vec(sizes));
    std::vector<int> steps(n);
    for (int d = 0; d < n; ++d) steps[d] = array.GetSteps()[d];
    const std::vector<Visit> expected = Enumerate(starts, sizes, steps);

    Strider s = array.GetStrider();
    size_t i = 0;
    for (; !s.isEnd(); ++s, ++i) {
      ASSERT_LT(i, expected.size());
      ASSERT_EQ(expected[i].index, s.GetCurrentIndex()) << "position " << i;
      ASSERT_EQ(expected[i].subs, Subs(s)) << "position " << i;

      CVector2<int> relative(n);
      for (int d = 0; d < n; ++d) relative[d] = expected[i].subs[d] - starts[d];
      ASSERT_EQ(expected[i].index, Sub2Ind(array, relative));
      CVector2<int> back(n);
      Ind2Sub(array, expected[i].index, back);
      for (int d = 0; d < n; ++d) ASSERT_EQ(expected[i].subs[d], back[d]);
    }
    ASSERT_EQ(expected.size(), i);

    // Run by run: each run covers the next positions, which are adjacent in the index.
    i = 0;
    for (s.GotoStart(); !s.isEnd(); s.NextRun()) {
      const int run = s.GetRunLength();
      ASSERT_EQ(sizes[0], run) << "run at position " << i;
      ASSERT_LE(i + run, expected.size());
      for (int k = 0; k < run; ++k)
        ASSERT_EQ(expected[i + k].index, s.GetCurrentIndex() + k) << "position " << i + k;
      ASSERT_EQ(expected[i].subs, Subs(s)) << "run at position " << i;
      i += run;
    }
    ASSERT_EQ(expected.size(), i);

    s.GotoEnd();
    for (size_t j = expected.size(); j-- > 0; --s) {
      ASSERT_FALSE(s.isStart());
      ASSERT_EQ(expected[j].index, s.GetCurrentIndex()) << "backward position " << j;
      ASSERT_EQ(expected[j].subs, Subs(s)) << "backward position " << j;
    }
    ASSERT_TRUE(s.isStart());

    // The bulk forms over the same positions.
    const int count = static_cast<int>(expected.size());
    if (count == 0) continue;
    ArrayNT<int> points(Size2d<int>{n, count});
    VectorNT<int> indices(count);
    for (int p = 0; p < count; ++p) indices[p] = expected[p].index;
    Ind2Sub(array, indices, points);
    VectorNT<int> again(count);
    for (int p = 0; p < count; ++p) {
      int* row = points.GetDataPtr() + p * n;
      for (int d = 0; d < n; ++d) {
        ASSERT_EQ(expected[p].subs[d], row[d]);
        row[d] -= starts[d];
      }
    }
    Sub2Ind(array, points, again);
    for (int p = 0; p < count; ++p) ASSERT_EQ(expected[p].index, again[p]);
  }
}
