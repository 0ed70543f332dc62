// The argument checks: what passes, and the exact text of every refusal.

#include <functional>
#include <string>

#include "HostFixture.h"

namespace {

using ndmex_test::Host;

class ArgumentChecks : public Host {};
using ndmex_test::Numeric;
using ndmex_test::Owned;
using ndmex_test::Reported;

// A range with equal ends is worded as one number and the noun follows it: 1 to 1 gives "1 input",
// 2 to 2 gives "2 inputs". The output limit does not drop below one: with maxOut 0, one output
// passes and two are refused as "at most 1".
TEST_F(ArgumentChecks, ArgCountRefusalsNameTheRangeAndTheCount) {
  struct Case {
    int nrhs, minIn, maxIn, nlhs, maxOut;
    const char* text;
  };
  const Case cases[] = {
      {1, 1, 1, 0, 1, ""},
      {1, 1, 1, 1, 0, ""},  // one output is always allowed
      {2, 2, 3, 1, 1, ""},
      {0, 1, 1, 0, 1, "expected 1 input, got 0"},
      {4, 2, 3, 1, 1, "expected 2 to 3 inputs, got 4"},
      {1, 2, 2, 1, 1, "expected 2 inputs, got 1"},
      {1, 1, 1, 2, 1, "too many outputs: at most 1, asked for 2"},
      {1, 1, 1, 3, 2, "too many outputs: at most 2, asked for 3"},
      {1, 1, 1, 2, 0, "too many outputs: at most 1, asked for 2"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Reported([&] { ndmex::CheckArgCount(c.nrhs, c.minIn, c.maxIn, c.nlhs, c.maxOut); }),
              c.text)
        << c.nrhs << " in, " << c.nlhs << " out";
  }
}

TEST_F(ArgumentChecks, RealNumericRefusalsListTheClassesAndWhatCame) {
  Owned dbl(Numeric({2, 2}, ndmex::kDouble));
  Owned i32(Numeric({2, 2}, ndmex::kInt32));
  Owned cplx(Numeric({2, 2}, ndmex::kSingle, true));
  Owned sparse(_mx2nd_CreateSparse(3, 3, 1, false));
  Owned text(_mx2nd_CreateString("abc"));
  struct Case {
    const mxArray* array;
    const char* text;
  };
  // Single and double are both on the allowed list, so the complex and the sparse array are
  // refused for their storage alone. A null pointer gets a text of its own.
  const Case cases[] = {
      {dbl.array, ""},
      {i32.array, "A must be a real non-sparse array of class double, single or uint8 (got int32)"},
      {cplx.array,
       "A must be a real non-sparse array of class double, single or uint8 (got complex single)"},
      {sparse.array,
       "A must be a real non-sparse array of class double, single or uint8 (got sparse double)"},
      {text.array, "A must be a real non-sparse array of class double, single or uint8 (got char)"},
      {nullptr, "A must be a real non-sparse array of class double, single or uint8 (got nothing)"},
  };
  for (const Case& c : cases) {
    EXPECT_EQ(Reported([&] {
                ndmex::CheckRealNumeric(c.array, "A",
                                        {ndmex::kDouble, ndmex::kSingle, ndmex::kUInt8});
              }),
              c.text);
  }
  EXPECT_EQ(Reported([&] { ndmex::CheckRealNumeric(i32.array, "B", {ndmex::kLogical}); }),
            "B must be a real non-sparse array of class logical (got int32)");
}

TEST_F(ArgumentChecks, ShapesAreReadOrRefusedBeyondInt) {
  Owned matrix(Numeric({3, 4, 1, 2}, ndmex::kUInt8));
  Owned empty(Numeric({0, 5}, ndmex::kDouble));
  // Zero elements, so nothing is allocated, but a dimension no int holds.
  Owned wide(Numeric({0, 3000000000u}, ndmex::kDouble));

  EXPECT_EQ(ndmex::NumElements(matrix.array, "A"), 24);
  const CVector2<int> extents = ndmex::Extents(matrix.array, "A");
  ASSERT_EQ(extents.GetSize(), 4);
  EXPECT_EQ(extents[0], 3);
  EXPECT_EQ(extents[3], 2);
  EXPECT_EQ(ndmex::NumElements(empty.array, "A"), 0);
  EXPECT_EQ(ndmex::NumElements(wide.array, "A"), 0);
  // The element count of 0 x 3000000000 is 0 and fits, but Extents gives every dimension as an
  // int.
  EXPECT_EQ(Reported([&] { ndmex::Extents(wide.array, "MASK"); }),
            "MASK has a dimension too large (at most 2147483647)");
}

TEST_F(ArgumentChecks, SameSizeIgnoresTrailingOnesButNotClassOrOtherExtents) {
  Owned a(Numeric({3, 4}, ndmex::kDouble));
  Owned a1(Numeric({3, 4, 1}, ndmex::kDouble));
  Owned b(Numeric({4, 3}, ndmex::kDouble));
  Owned c(Numeric({3, 4}, ndmex::kSingle));
  EXPECT_TRUE(ndmex::SameSize(a.array, a1.array));
  EXPECT_TRUE(ndmex::SameSizeAndClass(a.array, a1.array));
  // Both hold 12 elements, so the extents must be compared one by one.
  EXPECT_FALSE(ndmex::SameSize(a.array, b.array));
  EXPECT_TRUE(ndmex::SameSize(a.array, c.array));
  EXPECT_FALSE(ndmex::SameSizeAndClass(a.array, c.array));
}

TEST_F(ArgumentChecks, ScalarValueReadsEveryClassAndRefusesTheRest) {
  for (int classId : {ndmex::kDouble, ndmex::kSingle, ndmex::kLogical, ndmex::kInt8,
                      ndmex::kUInt8, ndmex::kInt16, ndmex::kUInt16, ndmex::kInt32,
                      ndmex::kUInt32, ndmex::kInt64, ndmex::kUInt64}) {
    Owned scalar(Numeric({1, 1}, classId));
    // The 1 is stored in the class's own element type, because Data refuses a type that the class
    // does not hold.
    ndmex::WithElementType(classId, "x", [&](auto zero) {
      *ndmex::Data<decltype(zero)>(scalar.array) = static_cast<decltype(zero)>(1);
    });
    EXPECT_EQ(ndmex::ScalarValue(scalar.array, "CONN"), 1.0) << ndmex::ClassName(classId);
  }
  Owned pair(Numeric({1, 2}, ndmex::kDouble));
  Owned none(Numeric({0, 0}, ndmex::kDouble));
  Owned cplx(Numeric({1, 1}, ndmex::kDouble, true));
  Owned text(_mx2nd_CreateString("a"));
  // The complex number and the one-letter string are 1 x 1, so only their kind gets them refused;
  // the other two fail by their counts, 2 and 0.
  for (const mxArray* bad : {pair.array, none.array, cplx.array, text.array}) {
    EXPECT_EQ(Reported([&] { ndmex::ScalarValue(bad, "CONN"); }), "CONN must be a real scalar");
  }
}

}  // namespace
