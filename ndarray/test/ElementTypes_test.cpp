/*
 * Checks the lookup functions that turn type, mask, connectivity and layout codes into sizes,
 * ranges or operation codes. Each test pairs a table of accepted codes and expected answers with
 * codes that must be refused by an exception with a fixed message. No state is carried between
 * calls, so the tests can run in any order.
 */
#include <ndarray/ElementTypes.h>

#include <string>

#include <gtest/gtest.h>

#include "TestSupport.h"

using namespace ndarray_test;

TEST(ElementTypes, ElementSizeOfEveryCode) {
  // Index = type code; 0 marks codes without a size.
  const int sizes[21] = {1, 1, 0, 1, 0, 2, 0, 2, 4, 4, 0, 4, 8, 4, 8, 8, 0, 8, 0, 8, 16};
  // Codes past 20 up to 31 are still values of the enumeration.
  for (int code = 0; code <= 31; ++code) {
    SCOPED_TRACE(code);
    // The table ends at code 20, so the bound keeps codes 21 to 31 from reading past it and
    // expects a refusal for them.
    const int expected = (code >= 0 && code <= 20) ? sizes[code] : 0;
    const IppDataType type = static_cast<IppDataType>(code);
    if (expected != 0) {
      EXPECT_EQ(GetElementSize(type), expected);
    } else {
      EXPECT_EQ(ThrownMessage([&] { GetElementSize(type); }), "Error Message: unknown type");
    }
  }
}

TEST(ElementTypes, MaskSizeCodes) {
  struct Case {
    int code, width, height;
  };
  // In each accepted code the tens digit is the width and the units digit the height: 13 is 1 x 3
  // and 51 is 5 x 1.
  const Case known[] = {{13, 1, 3}, {15, 1, 5}, {31, 3, 1}, {33, 3, 3}, {51, 5, 1}, {55, 5, 5}};
  for (const Case& c : known) {
    const Size2d<int> size = GetMaskSize(c.code);
    EXPECT_EQ(size.width, c.width) << c.code;
    EXPECT_EQ(size.height, c.height) << c.code;
  }
  // Codes such as 11, 35 and 53 fit the same digit pattern but are refused, so the digits alone
  // don't make a code valid.
  for (int code : {0, 11, 35, 53, 77, -33}) {
    EXPECT_EQ(ThrownMessage([&] { GetMaskSize(code); }), "Error Message: unsupported type")
        << code;
  }
}

TEST(ElementTypes, Connectivity2d) {
  struct Case {
    int connectivity, expected;
  };
  // Connectivities of three-dimensional neighbourhoods map to a planar one: 6 becomes 4, while 18
  // and 26 become 8. The value -1 is accepted too and gives 8.
  const Case known[] = {{4, 4}, {6, 4}, {8, 8}, {18, 8}, {26, 8}, {-1, 8}};
  for (const Case& c : known) EXPECT_EQ(GetConnectivity2d(c.connectivity), c.expected);
  for (int connectivity : {0, 1, 2, 5, 10, 27, -4}) {
    EXPECT_EQ(ThrownMessage([&] { GetConnectivity2d(connectivity); }),
              "Error Message: unsupported connectivity type")
        << connectivity;
  }
}

TEST(ElementTypes, LayoutPairCodesOverAllPairs) {
  struct Pair {
    int source, destination, code;
  };
  // C1B stands wherever C1 does, on either side.
  const Pair listed[] = {
      {C1, C1, 0},    {C1, C1B, 0},   {C1B, C1, 0},  {C1B, C1B, 0},  {C1, C3, 11},
      {C1B, C3, 11},  {C1, C4, 14},   {C1B, C4, 14}, {C1, P3, 12},   {C1B, P3, 12},
      {C1, P4, 15},   {C1B, P4, 15},  {C2, C2, 2},   {C3, C1, 8},    {C3, C1B, 8},
      {C3, C3, 3},    {C3, AC4, 13},  {C3, P3, 19},  {C4, C1, 10},   {C4, C1B, 10},
      {C4, C4, 4},    {C4, P4, 5},    {AC4, C1, 7},  {AC4, C1B, 7},  {AC4, C3, 9},
      {AC4, AC4, 6},  {AC4, P4, 24},  {P3, C1, 17},  {P3, C1B, 17},  {P3, C3, 18},
      {P3, P3, 16},   {P4, C1, 21},   {P4, C1B, 21}, {P4, C4, 22},   {P4, P4, 20}};
  // Every pair of valid codes (and a few invalid ones) either has its listed code or is refused.
  for (int source = -1; source <= 14; ++source) {
    for (int destination = -1; destination <= 14; ++destination) {
      SCOPED_TRACE(std::to_string(source) + " -> " + std::to_string(destination));
      // Listed codes start at 0, so -1 can mark a pair that is not in the table. Direction
      // matters: C3 to P3 is 19 and P3 to C3 is 18.
      int expected = -1;
      for (const Pair& p : listed)
        if (p.source == source && p.destination == destination) expected = p.code;
      if (expected >= 0) {
        EXPECT_EQ(GetLayoutPairCode(source, destination), expected);
      } else {
        EXPECT_EQ(ThrownMessage([&] { GetLayoutPairCode(source, destination); }),
                  "Error Message: Illegal input value");
      }
    }
  }
}

// The floating-point types report the range 0 to 1, not their numeric limits.
TEST(ElementTypes, TypeRanges) {
  struct Case {
    int code;
    double min, max;
  };
  const Case known[] = {{ipp1u, 0, 1},
                        {ipp8u, 0, 255},
                        {ipp8s, -128, 127},
                        {ipp16u, 0, 65535},
                        {ipp16s, -32768, 32767},
                        {ipp32u, 0, 4294967295.0},
                        {ipp32s, -2147483648.0, 2147483647.0},
                        {ipp32f, 0, 1},
                        {ipp64f, 0, 1}};
  // Exact comparison is sound because a double holds every 32-bit integer without rounding.
  for (const Case& c : known) {
    EXPECT_EQ(GetTypeMin(c.code), c.min) << c.code;
    EXPECT_EQ(GetTypeMax(c.code), c.max) << c.code;
  }
  // Having an element size is not enough: code 8 is 4 bytes wide in the size table above, yet it
  // has no range.
  for (int code : {-1, 2, 8, 12, 14, 15, 17, 20, 21}) {
    EXPECT_EQ(ThrownMessage([&] { GetTypeMin(code); }), "Error Message: unsupported type") << code;
    EXPECT_EQ(ThrownMessage([&] { GetTypeMax(code); }), "Error Message: unsupported type") << code;
  }
}
