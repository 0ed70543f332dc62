#include <ndarray/IndexConversion.h>

#include <initializer_list>
#include <vector>

#include <gtest/gtest.h>

#include <ndarray/Exception.h>

#include "TestSupport.h"

using namespace ndarray_test;

namespace {

VectorNT<int> IntList(std::initializer_list<int> values) {
  VectorNT<int> v(static_cast<int>(values.size()));
  int i = 0;
  for (int x : values) v[i++] = x;
  return v;
}

// Element (row, column) of a point list's 2-D view.
int& At(const ArrayNT<int>& points, int row, int col) {
  char* first = reinterpret_cast<char*>(points.GetDataPtr());
  return reinterpret_cast<int*>(first + row * points.GetRowStep())[col];
}

// A 4 x 3 x 2 array (steps 1, 4, 12) whose ROI starts at (1, 1, 0).
ArrayN Array432() {
  ArrayN a(ipp8u, Vec({4, 3, 2}), C1);
  a.SetRoi(Vec({1, 1, 0}), Vec({2, 2, 2}));
  return a;
}

const char kDimsText[] = "Number of sub-indices must match the array dimensions.";
const char kSizesText[] = "Sub, Ind sizes mismatch.";

}  // namespace

TEST(Sub2Ind, CountsFromTheOriginThroughStepsAndRoiStarts) {
  const ArrayN a = Array432();
  struct Case {
    std::vector<int> subs;
    int index;
  };
  const Case cases[] = {{{0, 0, 0}, 5}, {{1, 1, 1}, 22}, {{2, 1, 0}, 11}, {{-1, -1, 0}, 0}};
  for (const Case& c : cases) {
    CVector2<int> subs(3);
    VectorNT<int> typed(3);
    for (int k = 0; k < 3; ++k) subs[k] = typed[k] = c.subs[k];
    EXPECT_EQ(c.index, Sub2Ind(a, subs));
    EXPECT_EQ(c.index, Sub2Ind(a, typed));
  }
  // Steps that also count the channels of a pixel are used as they are.
  const ArrayN interleaved(ipp8u, Size2d<int>{5, 3}, C3);
  EXPECT_EQ(1 + 15 * 2, Sub2Ind(interleaved, Vec({1, 2})));
}

TEST(Sub2Ind, ThreeVectorForm) {
  EXPECT_EQ(23, Sub2Ind(Vec({1, 10}), Vec({0, 0}), Vec({3, 2})));
  EXPECT_EQ(23 + 1 + 20, Sub2Ind(Vec({1, 10}), Vec({1, 2}), Vec({3, 2})));
  EXPECT_EQ(0, Sub2Ind(Vec({1, 10}), Vec({5, 5}), Vec({})));
  // Only as many steps and starts as subscripts are read.
  EXPECT_EQ(3, Sub2Ind(Vec({1, 10, 100}), Vec({0, 7, 7}), Vec({3})));
}

TEST(Sub2Ind, RefusesMismatchedSubscripts) {
  const ArrayN a = Array432();
  ExpectFailure(kDimsText, [&] { Sub2Ind(a, Vec({0, 0})); });
  ExpectFailure(kDimsText, [&] { Sub2Ind(a, Vec({0, 0, 0, 0})); });
  ExpectFailure(kDimsText, [&] { Sub2Ind(a, IntList({0, 0})); });
  ExpectFailure("index is out of range", [] { Sub2Ind(Vec({1}), Vec({0, 0}), Vec({3, 2})); });
  ExpectFailure("index is out of range", [] { Sub2Ind(Vec({1, 10}), Vec({0}), Vec({3, 2})); });
}

TEST(Ind2Sub, GivesFullArraySubscriptsThroughTheSizes) {
  const ArrayN a = Array432();
  struct Case {
    int index;
    int count;  // entries of the subscript vector
    std::vector<int> subs;
  };
  const Case cases[] = {
      {22, 3, {2, 2, 1}},  // the ROI-relative (1, 1, 1) plus the ROI starts
      {5, 3, {1, 1, 0}},   {23, 3, {3, 2, 1}},
      {24, 3, {0, 0, 0}},  // the element count wraps to the beginning
      {-1, 3, {-1, 0, 0}},  // truncating division: the remainder keeps the sign
      {22, 2, {2, 2}},     // fewer entries drop the rest of the index
      {22, 0, {}},
  };
  for (const Case& c : cases) {
    CVector2<int> subs(c.count);
    Ind2Sub(a, c.index, subs);
    EXPECT_EQ(c.subs, Values(subs)) << "index " << c.index;
  }
}

TEST(Ind2Sub, RefusesCallsThatWouldReadPastTheSizesOrDivideByZero) {
  const ArrayN a = Array432();
  CVector2<int> subs = Vec({7, 7, 7, 7});
  ExpectFailure(kDimsText, [&] { Ind2Sub(a, 22, subs); });
  EXPECT_EQ((std::vector<int>{7, 7, 7, 7}), Values(subs));

  const ArrayN flat(ipp8u, Vec({4, 0, 2}), C1);
  CVector2<int> three = Vec({7, 7, 7});
  ExpectFailure("Illegal input value", [&] { Ind2Sub(flat, 6, three); });
  EXPECT_EQ((std::vector<int>{7, 7, 7}), Values(three));
  CVector2<int> one(1);
  Ind2Sub(flat, 6, one);  // only the non-zero first size is used
  EXPECT_EQ(std::vector<int>{2}, Values(one));
}

TEST(Sub2Ind, BulkFormConvertsEveryRow) {
  const ArrayN a = Array432();
  ArrayNT<int> points(Size2d<int>{3, 2});
  const int rows[2][3] = {{0, 0, 0}, {1, 1, 1}};
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 3; ++k) At(points, p, k) = rows[p][k];
  VectorNT<int> indices = IntList({-9, -9});
  Sub2Ind(a, points, indices);
  EXPECT_EQ(5, indices[0]);
  EXPECT_EQ(22, indices[1]);
}

TEST(Ind2Sub, BulkFormFillsEveryRow) {
  const ArrayN a = Array432();
  ArrayNT<int> points(Size2d<int>{3, 2});
  Ind2Sub(a, IntList({22, 5}), points);
  const int rows[2][3] = {{2, 2, 1}, {1, 1, 0}};
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 3; ++k) EXPECT_EQ(rows[p][k], At(points, p, k)) << p << "," << k;
}

TEST(IndexConversion, BulkFormsCheckWidthFirstThenCountAndLeaveOutputsUntouched) {
  const ArrayN a = Array432();
  struct Case {
    const char* name;
    int width, height, indexCount;
    const char* text;
  };
  const Case cases[] = {
      {"too few points", 3, 2, 3, kSizesText},
      {"too many points", 3, 2, 1, kSizesText},
      {"narrow list", 2, 2, 2, kDimsText},
      {"narrow list and wrong count", 2, 2, 3, kDimsText},
      {"wide list", 4, 2, 2, kDimsText},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    ArrayNT<int> points(Size2d<int>{c.width, c.height});
    for (int p = 0; p < c.height; ++p)
      for (int k = 0; k < c.width; ++k) At(points, p, k) = 1;
    VectorNT<int> indices(c.indexCount);
    for (int i = 0; i < c.indexCount; ++i) indices[i] = -9;

    ExpectFailure(c.text, [&] { Sub2Ind(a, points, indices); });
    for (int i = 0; i < c.indexCount; ++i) EXPECT_EQ(-9, indices[i]);

    ExpectFailure(c.text, [&] { Ind2Sub(a, indices, points); });
    for (int p = 0; p < c.height; ++p)
      for (int k = 0; k < c.width; ++k) EXPECT_EQ(1, At(points, p, k));
  }

  const ArrayN flat(ipp8u, Vec({4, 0, 2}), C1);
  ArrayNT<int> points(Size2d<int>{3, 1});
  At(points, 0, 0) = At(points, 0, 1) = At(points, 0, 2) = 1;
  ExpectFailure("Illegal input value", [&] { Ind2Sub(flat, IntList({3}), points); });
  EXPECT_EQ(1, At(points, 0, 0));
}

// Regression: a point list that is a ROI of a wider table must be read and written through its
// row step from its first ROI element, not as a packed block from the start of its memory.
TEST(IndexConversion, PointListRowsFollowRowStepFromRoiStart) {
  const ArrayN a = Array432();
  ArrayNT<int> table(Size2d<int>{6, 4});
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c) table.GetOriginPtr()[r * 6 + c] = -1;
  table.SetRoi(Roi2d<int>{2, 1, 3, 2});
  ASSERT_EQ(24, table.GetRowStep());

  Ind2Sub(a, IntList({22, 5}), table);
  const int* all = table.GetOriginPtr();
  const int expected[4][6] = {{-1, -1, -1, -1, -1, -1},
                              {-1, -1, 2, 2, 1, -1},
                              {-1, -1, 1, 1, 0, -1},
                              {-1, -1, -1, -1, -1, -1}};
  for (int r = 0; r < 4; ++r)
    for (int c = 0; c < 6; ++c) EXPECT_EQ(expected[r][c], all[r * 6 + c]) << r << "," << c;

  // Back through Sub2Ind after taking off the ROI starts.
  for (int p = 0; p < 2; ++p)
    for (int k = 0; k < 3; ++k) At(table, p, k) -= a.GetStartingPoint(k);
  VectorNT<int> indices = IntList({0, 0});
  Sub2Ind(a, table, indices);
  EXPECT_EQ(22, indices[0]);
  EXPECT_EQ(5, indices[1]);
}

// The bulk forms give, point by point, what the single-point forms give: for negative indices
// (remainders and quotients round towards zero), indices near the top of the int range, sums
// that wrap, extents of 1 and large extents, and more dimensions than the bulk forms keep at hand.
TEST(IndexConversion, BulkFormsAgreeWithSinglePointFormsOnAwkwardValues) {
  struct Shape {
    const char* name;
    std::vector<int> extents;
  };
  const Shape shapes[] = {
      {"1 x 1", {1, 1}},
      {"7 x 1 x 3", {7, 1, 3}},
      {"46340 x 46340", {46340, 46340}},
      {"2147483647 x 1", {2147483647, 1}},
      {"3 x 5 x 1 x 2 x 7 x 1 x 2 x 3 x 2 x 5 (ten dimensions)", {3, 5, 1, 2, 7, 1, 2, 3, 2, 5}},
  };
  const int indices[] = {0, 1, 2, 6, 7, 104, 46339, 46340, 46341, 2147395599, 2147483646,
                         2147483647, -1, -2, -7, -46341, -2147483647 - 1};
  const int count = static_cast<int>(sizeof(indices) / sizeof(indices[0]));
  for (const Shape& s : shapes) {
    SCOPED_TRACE(s.name);
    const int n = static_cast<int>(s.extents.size());
    CVector2<int> extents(n);
    for (int k = 0; k < n; ++k) extents[k] = s.extents[static_cast<std::size_t>(k)];
    // Geometry only: one element wrapped, its steps and sizes read.
    unsigned char element = 0;
    ArrayNT<unsigned char> a(CVector2<int>(0));
    a.Wrap(&element, extents);

    VectorNT<int> list(count);
    for (int p = 0; p < count; ++p) list[p] = indices[p];
    ArrayNT<int> points(Size2d<int>{n, count});
    Ind2Sub(a, list, points);
    for (int p = 0; p < count; ++p) {
      CVector2<int> one(n);
      Ind2Sub(a, indices[p], one);
      for (int k = 0; k < n; ++k) EXPECT_EQ(one[k], At(points, p, k)) << indices[p] << ", " << k;
    }

    // Back again, and subscripts that are not those of any index (negative, past the extents).
    for (int k = 0; k < n; ++k) At(points, 1, k) = -3 - k;
    for (int k = 0; k < n; ++k) At(points, 2, k) = 2147483647 - k;
    VectorNT<int> back(count);
    Sub2Ind(a, points, back);
    for (int p = 0; p < count; ++p) {
      CVector2<int> sub(n);
      for (int k = 0; k < n; ++k) sub[k] = At(points, p, k);
      EXPECT_EQ(Sub2Ind(a, sub), back[p]) << "point " << p;
    }
  }
}
