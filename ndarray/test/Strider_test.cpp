#include <ndarray/Strider.h>

#include <limits>
#include <vector>

#include <gtest/gtest.h>

#include <ndarray/ArrayN.h>
#include <ndarray/Exception.h>

#include "TestSupport.h"

using namespace ndarray_test;

namespace {

struct Position {
  int index;
  std::vector<int> subs;
};

std::vector<Position> WalkForward(Strider& s) {
  std::vector<Position> seen;
  for (; !s.isEnd(); ++s) seen.push_back({s.GetCurrentIndex(), Subs(s)});
  return seen;
}

void ExpectSame(const std::vector<Position>& expected, const std::vector<Position>& actual) {
  ASSERT_EQ(expected.size(), actual.size());
  for (size_t i = 0; i < expected.size(); ++i) {
    EXPECT_EQ(expected[i].index, actual[i].index) << "position " << i;
    EXPECT_EQ(expected[i].subs, actual[i].subs) << "position " << i;
  }
}

// The ROI (starts (1, 0), sizes (2, 2)) of a 4 x 3 array with steps (1, 4).
Strider RoiOf4x3() { return Strider(Vec({1, 0}), Vec({3, 2}), Vec({4, 3}), Vec({1, 4})); }

}  // namespace

TEST(Strider, WalksBoxesForwardInColumnMajorOrder) {
  struct Case {
    const char* name;
    Strider strider;
    int startIndex;
    int endIndex;
    std::vector<Position> visits;
    Position after;  // the past-the-end position
  };
  Case cases[] = {
      {"2-D ROI", RoiOf4x3(), 1, 6,
       {{1, {1, 0}}, {2, {2, 0}}, {5, {1, 1}}, {6, {2, 1}}},
       {7, {3, 1}}},
      {"1-D whole", Strider(Vec({0}), Vec({5})), 0, 4,
       {{0, {0}}, {1, {1}}, {2, {2}}, {3, {3}}, {4, {4}}},
       {5, {5}}},
      {"1-D from 3", Strider(Vec({3}), Vec({5})), 3, 4, {{3, {3}}, {4, {4}}}, {5, {5}}},
      // Steps that are not column-major products: the walk follows them as given.
      {"2-D steps (1, 10)", Strider(Vec({0, 0}), Vec({2, 2}), Vec({}), Vec({1, 10})), 0, 11,
       {{0, {0, 0}}, {1, {1, 0}}, {10, {0, 1}}, {11, {1, 1}}},
       {12, {2, 1}}},
      // A single element box in 3-D, wrapping straight to the end.
      {"3-D single", Strider(Vec({1, 2, 1}), Vec({2, 3, 2}), Vec({4, 3, 2}), Vec({1, 4, 12})), 21,
       21, {{21, {1, 2, 1}}}, {22, {2, 2, 1}}},
      {"3-D inner box",
       Strider(Vec({1, 1, 0}), Vec({3, 3, 2}), Vec({4, 3, 2}), Vec({1, 4, 12})), 5, 22,
       {{5, {1, 1, 0}}, {6, {2, 1, 0}}, {9, {1, 2, 0}}, {10, {2, 2, 0}},
        {17, {1, 1, 1}}, {18, {2, 1, 1}}, {21, {1, 2, 1}}, {22, {2, 2, 1}}},
       {23, {3, 2, 1}}},
  };
  for (Case& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(c.startIndex, c.strider.GetStartIndex());
    EXPECT_EQ(c.endIndex, c.strider.GetEndIndex());
    EXPECT_EQ(c.startIndex, c.strider.GetCurrentIndex());
    EXPECT_EQ(static_cast<int>(c.visits[0].subs.size()), c.strider.GetDim());
    ExpectSame(c.visits, WalkForward(c.strider));
    EXPECT_TRUE(c.strider.isEnd());
    EXPECT_FALSE(c.strider.isStart());
    EXPECT_EQ(c.after.index, c.strider.GetCurrentIndex());
    EXPECT_EQ(c.after.subs, Subs(c.strider));
  }
}

TEST(Strider, TwoVectorFormDerivesColumnMajorSteps) {
  Strider s(Vec({0, 0, 0}), Vec({2, 3, 4}));
  EXPECT_EQ(0, s.GetStartIndex());
  EXPECT_EQ(23, s.GetEndIndex());
  const std::vector<Position> seen = WalkForward(s);
  ASSERT_EQ(24u, seen.size());
  for (int i = 0; i < 24; ++i) {
    EXPECT_EQ(i, seen[i].index);
    EXPECT_EQ((std::vector<int>{i % 2, i / 2 % 3, i / 6}), seen[i].subs);
  }
}

TEST(Strider, WalksBackwardFromEnd) {
  Strider s = RoiOf4x3();
  s.GotoEnd();
  EXPECT_FALSE(s.isEnd());
  const std::vector<Position> expected = {{6, {2, 1}}, {5, {1, 1}}, {2, {2, 0}}, {1, {1, 0}}};
  std::vector<Position> seen;
  for (; !s.isStart(); --s) seen.push_back({s.GetCurrentIndex(), Subs(s)});
  ExpectSame(expected, seen);
  // Stepping back past the first element wraps the subscripts to the last element's while the
  // index goes below the start: 1 - 1 - carry step 2.
  EXPECT_EQ(-2, s.GetCurrentIndex());
  EXPECT_EQ((std::vector<int>{2, 1}), Subs(s));
}

TEST(Strider, BoundaryStates) {
  Strider s = RoiOf4x3();
  EXPECT_FALSE(s.isStart()) << "first element";
  EXPECT_FALSE(s.isEnd()) << "first element";

  --s;
  EXPECT_TRUE(s.isStart());
  EXPECT_FALSE(s.isEnd());
  EXPECT_EQ(-2, s.GetCurrentIndex());
  EXPECT_EQ((std::vector<int>{2, 1}), Subs(s));

  s.GotoStart();
  EXPECT_EQ(1, s.GetCurrentIndex());
  EXPECT_EQ((std::vector<int>{1, 0}), Subs(s));
  EXPECT_FALSE(s.isStart());

  s.GotoEnd();
  EXPECT_EQ(6, s.GetCurrentIndex());
  EXPECT_EQ((std::vector<int>{2, 1}), Subs(s));
  EXPECT_FALSE(s.isEnd()) << "last element";

  // Past the end, every further step adds one to the index and to subscript 0 only.
  for (int extra = 0; extra < 3; ++extra) {
    ++s;
    EXPECT_TRUE(s.isEnd());
    EXPECT_EQ(7 + extra, s.GetCurrentIndex());
    EXPECT_EQ((std::vector<int>{3 + extra, 1}), Subs(s));
  }
  s.GotoStart();
  EXPECT_FALSE(s.isEnd());
  EXPECT_EQ(1, s.GetCurrentIndex());
}

TEST(Strider, ZeroExtentInAnyDimensionIsEmptyWalk) {
  struct Case {
    const char* name;
    std::vector<int> start, end, steps;
  };
  // A 4 x 3 x 2 array with its own steps, the empty extent in each dimension in turn.
  const Case cases[] = {
      {"last", {0, 0, 1}, {4, 3, 1}, {1, 4, 12}},
      {"first", {2, 0, 0}, {2, 3, 2}, {1, 4, 12}},
      {"middle", {0, 1, 0}, {4, 1, 2}, {1, 4, 12}},
      {"1-D", {3}, {3}, {1}},
      {"two of them", {1, 1, 0}, {1, 3, 0}, {1, 4, 12}},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    Strider s(Vec(c.start), Vec(c.end), Vec({4, 3, 2}), Vec(c.steps));
    EXPECT_LT(s.GetEndIndex(), s.GetStartIndex());
    EXPECT_TRUE(s.isEnd());
    EXPECT_TRUE(WalkForward(s).empty());
    s.GotoEnd();
    EXPECT_TRUE(s.isStart()) << "a backward walk visits nothing either";
  }
}

TEST(Strider, RefusesMalformedBoxes) {
  struct Case {
    const char* name;
    const char* text;
    void (*build)();
  };
  const Case cases[] = {
      {"start and end lengths differ", "sizes mismatch",
       [] { Strider(Vec({0, 0}), Vec({2}), Vec({2, 2}), Vec({1, 2})); }},
      {"start and sizes lengths differ", "sizes mismatch", [] { Strider(Vec({0}), Vec({2, 2})); }},
      {"no dimensions", "index is out of range",
       [] { Strider(Vec({}), Vec({}), Vec({}), Vec({})); }},
      {"no dimensions, two-vector form", "index is out of range",
       [] { Strider(Vec({}), Vec({})); }},
      {"steps shorter than start", "index is out of range",
       [] { Strider(Vec({0, 0}), Vec({2, 2}), Vec({2, 2}), Vec({1})); }},
      {"negative extent", "Illegal input value",
       [] { Strider(Vec({0, 3}), Vec({2, 2}), Vec({2, 4}), Vec({1, 2})); }},
      {"start beyond the sizes", "Illegal input value", [] { Strider(Vec({0, 5}), Vec({2, 4})); }},
      {"end index beyond 32 bits", "Illegal input value",
       [] { Strider(Vec({0, 0}), Vec({65536, 65536}), Vec({}), Vec({1, 65536})); }},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ExpectFailure(c.text, c.build);
  }
  // The dimension sizes are kept but never read: any length is accepted.
  EXPECT_NO_THROW(Strider(Vec({0, 0}), Vec({2, 2}), Vec({}), Vec({1, 2, 99})));
}

// The walk's own numbers must lie within int, and nothing else decides: the start and end
// indices, one before the start and one past the end, and each carry step. Regression: a box
// whose index passed beyond int only on the way (a partial sum), or an empty box whose far
// corner lies beyond int, was refused although its walk fits.
TEST(Strider, RefusesExactlyTheBoxesWhoseWalkLeavesInt) {
  constexpr int kMax = std::numeric_limits<int>::max();
  constexpr int k30 = 1 << 30;
  struct Case {
    const char* name;
    std::vector<int> start, end, steps;
    bool walkable;
    int startIndex, endIndex;
  };
  const Case cases[] = {
      {"one past the end is the largest int", {0}, {kMax}, {1}, true, 0, kMax - 1},
      {"the end index is the largest int", {0, 0}, {1, 2}, {1, kMax}, false, 0, 0},
      {"the start index is one above the smallest int", {1, -2}, {2, -1}, {1, k30}, true,
       -kMax, -kMax},
      {"the start index is the smallest int", {0, -2}, {1, -1}, {1, k30}, false, 0, 0},
      {"a carry below int", {0, 1}, {k30 + 1, 2}, {1, -k30}, false, 0, 0},
      {"a partial sum beyond int", {0, 2, -1}, {1, 3, 0}, {1, k30, k30}, true, k30, k30},
      {"an empty box whose far corner lies beyond int", {0, 0}, {0, kMax}, {1, 2}, true, 0, -1},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    const auto build = [&] { return Strider(Vec(c.start), Vec(c.end), Vec({}), Vec(c.steps)); };
    if (!c.walkable) {
      ExpectFailure("Illegal input value", build);
      continue;
    }
    Strider s = build();
    EXPECT_EQ(c.startIndex, s.GetStartIndex());
    EXPECT_EQ(c.endIndex, s.GetEndIndex());
    EXPECT_EQ(c.startIndex, s.GetCurrentIndex());
    EXPECT_EQ(c.start, Subs(s));
  }
}

TEST(Strider, GetSubIndexChecksItsIndex) {
  Strider s = RoiOf4x3();
  ++s;
  EXPECT_EQ(2, s.GetSubIndex(0));
  EXPECT_EQ(0, s.GetSubIndex(1));
  for (int bad : {-1, 2}) {
    try {
      s.GetSubIndex(bad);
      ADD_FAILURE() << bad;
    } catch (const Exception& e) {
      EXPECT_EQ("Error Message: index is out of range", e.GetErrMessage());
    }
  }
}

TEST(Strider, CopySharesSubscriptsButNotIndices) {
  Strider source = RoiOf4x3();
  Strider copy(source);
  ++copy;
  ++copy;
  EXPECT_EQ(5, copy.GetCurrentIndex());
  EXPECT_EQ(1, source.GetCurrentIndex());
  EXPECT_EQ((std::vector<int>{1, 1}), Subs(source)) << "subscripts are shared";
  EXPECT_EQ(&source.GetIndex()[0], &copy.GetIndex()[0]);
}

TEST(Strider, AssignmentCopiesValues) {
  Strider source = RoiOf4x3();
  Strider target(Vec({0}), Vec({7}));
  Strider returned = (target = source);
  EXPECT_NE(&source.GetIndex()[0], &target.GetIndex()[0]) << "target owns its storage";
  EXPECT_EQ(&target.GetIndex()[0], &returned.GetIndex()[0]) << "the result shares the target's";

  ++target;
  ++target;
  EXPECT_EQ(1, source.GetCurrentIndex());
  EXPECT_EQ((std::vector<int>{1, 0}), Subs(source));
  EXPECT_EQ(5, target.GetCurrentIndex());
  EXPECT_EQ((std::vector<int>{1, 1}), Subs(returned));
  EXPECT_EQ(1, returned.GetCurrentIndex());

  // The target walks the source's box with the source's carry steps.
  target.GotoStart();
  Strider fresh = RoiOf4x3();
  ExpectSame(WalkForward(fresh), WalkForward(target));
}

TEST(Strider, AssignmentWritesIntoStorageSharedWithACopy) {
  Strider target(Vec({0, 0}), Vec({2, 2}));
  Strider sharer(target);
  target = RoiOf4x3();  // same lengths: the values land in the shared storage
  EXPECT_EQ((std::vector<int>{1, 0}), Subs(sharer));
  EXPECT_EQ(0, sharer.GetCurrentIndex());
}

// Regression: assignment from a Strider of another dimension count resizes the vectors; the walk
// must use the new storage, not the storage the vectors had before.
TEST(Strider, AssignmentFromOtherDimensionCountWalksNewBox) {
  Strider source(Vec({1, 1, 0}), Vec({3, 3, 2}), Vec({4, 3, 2}), Vec({1, 4, 12}));
  Strider expected(source);
  std::vector<Position> want = WalkForward(expected);
  expected.GotoStart();

  Strider target(Vec({0}), Vec({3}));
  target = source;
  ExpectSame(want, WalkForward(target));
  target.GotoEnd();
  std::vector<Position> back;
  for (; !target.isStart(); --target) back.push_back({target.GetCurrentIndex(), Subs(target)});
  ExpectSame(std::vector<Position>(want.rbegin(), want.rend()), back);
}

TEST(Strider, SelfAssignmentChangesNothing) {
  Strider s = RoiOf4x3();
  ++s;
  Strider& alias = s;
  s = alias;
  EXPECT_EQ(2, s.GetCurrentIndex());
  EXPECT_EQ((std::vector<int>{2, 0}), Subs(s));
}

TEST(ArrayNGetStrider, WalksTheRoiInFullArrayCoordinates) {
  ArrayN a(ipp32f, Vec({4, 3}), C1);
  a.SetRoi(Vec({1, 0}), Vec({2, 2}));
  Strider s = a.GetStrider();
  EXPECT_EQ(1, s.GetStartIndex());
  EXPECT_EQ(6, s.GetEndIndex());
  ExpectSame({{1, {1, 0}}, {2, {2, 0}}, {5, {1, 1}}, {6, {2, 1}}}, WalkForward(s));

  // Two striders of one array are independent.
  Strider t = a.GetStrider();
  Strider u = a.GetStrider();
  ++t;
  EXPECT_EQ((std::vector<int>{1, 0}), Subs(u));
}

// Regression: a plane view keeps the three-entry vectors of its array while it has two
// dimensions; its Strider must walk the two, not refuse the mismatch of its vectors.
TEST(ArrayNGetStrider, PlaneViewWalksItsPlane) {
  ArrayN a(ipp8u, Vec({3, 2, 2}), C1);
  ArrayN plane(ipp8u, Vec({1}), C1);
  a.GetLogicalPlane(1, plane);
  ASSERT_EQ(2, plane.GetDimsNum());
  Strider s = plane.GetStrider();
  EXPECT_EQ(2, s.GetDim());
  ExpectSame({{0, {0, 0}}, {1, {1, 0}}, {2, {2, 0}}, {3, {0, 1}}, {4, {1, 1}}, {5, {2, 1}}},
             WalkForward(s));
}
