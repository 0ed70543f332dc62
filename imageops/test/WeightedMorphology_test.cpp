// DilateWeighted and ErodeWeighted against the brute-force reference (Reference.h): every element
// type, arrays of 1 to 4 dimensions with extents 1 and 2 among them, a table of neighbourhoods
// with heights that are fractional, negative, huge and past every class's range; then the host's
// own answers on the rules (rounding of heights, saturation at both ends, the outside with its
// height, NaN and infinities, even sizes), the caller's padding and the refusals.
#include <imageops/WeightedMorphology.h>

#include <cmath>
#include <functional>
#include <limits>
#include <map>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "Reference.h"
#include "TestData.h"

namespace {

using reference::Extents;
using testdata::SameValues;
using testdata::Text;
using testdata::View;

// One row of the neighbourhood tables. A mask given in full wins over `full`, and `full` over a
// random draw.
struct Nhood {
  const char* name;
  Extents extents;
  std::vector<unsigned char> mask;  // empty: members drawn at random (all ones when `full`)
  bool full = false;
};

// Only the random case draws from rng. Extents with a 0, such as {0, 3}, give a count of 0 and
// thus an empty mask. The result is a vector of the caller's own, which View needs because it
// takes a vector that is not const.
std::vector<unsigned char> MaskOf(const Nhood& n, std::mt19937& rng) {
  const auto count = static_cast<std::size_t>(reference::Count(n.extents));
  if (!n.mask.empty()) return n.mask;
  if (n.full) return std::vector<unsigned char>(count, 1);
  return testdata::Bits(count, rng, 0.6);
}

// Heights where the rules show: small integers, halves (rounded away from zero for integers),
// fractions below a half, negative ones, values past the range of every class (and of float),
// and the non-finite ones the host refuses but the library defines (NaN is 0 for integers).
std::vector<double> Heights(std::size_t n, std::mt19937& rng) {
  const double inf = std::numeric_limits<double>::infinity();
  // The large values part the classes: 1e9 is past 16 bits, 3e18 past 32 bits but inside int64,
  // 1e19 past int64 but inside uint64, and 1e39 past float but not double.
  const double kSpecial[] = {0.5,  -0.5, 2.5,   -2.5,  0.4,   -0.4,  1e9,  -1e9, 3e18,
                             -3e18, 1e19, -1e19, 1e39,  -1e39, inf,   -inf, std::nan("")};
  std::uniform_int_distribution<int> pick(0, 9), small(-4, 4);
  std::uniform_int_distribution<std::size_t> special(0, std::size(kSpecial) - 1);
  std::vector<double> h(n);
  // About six heights in ten are integers from -4 to 4; the rest come from the special values.
  for (double& x : h) x = pick(rng) < 6 ? small(rng) : kSpecial[special(rng)];
  return h;
}

template <typename T>
class WeightedTyped : public ::testing::Test {};
using ElementTypes = testdata::ImageTypes;
TYPED_TEST_SUITE(WeightedTyped, ElementTypes);

TYPED_TEST(WeightedTyped, MatchesReferenceOnEveryShapeAndNeighbourhood) {
  using T = TypeParam;
  // One generator runs through all shapes and neighbourhoods, so an added row changes the data of
  // the rows after it. The fixed seed keeps a failure repeatable.
  std::mt19937 rng(17);
  const std::vector<Extents> shapes = {{1},     {2},     {17},      {1, 1},     {2, 1},
                                       {1, 2},  {2, 2},  {13, 1},   {1, 17},    {9, 11},
                                       {2, 2, 2}, {16, 7, 5}, {1, 6, 2}, {6, 5, 4, 3}, {2, 1, 2, 2}};
  // The centre is (size - 1) / 2, so an even size reaches further on one side: size 2 has offsets
  // 0 and 1, size 4 has -1 to 2. The line of 25 has offsets -12 to 12, and no shape it is used on
  // is longer than 16 in dimension 0, so some members fall outside at each element. With no
  // members or no elements, the result is the identity everywhere.
  const std::vector<Nhood> nhoods = {
      {"single member", {1}, {1}},
      {"odd line", {3}, {}, true},
      {"even line", {2}, {}, true},
      {"odd box", {3, 3}, {}, true},
      {"even box", {2, 2}, {}, true},
      {"box 4 x 3", {4, 3}, {}, true},
      {"row line 5", {1, 5}, {}, true},
      {"mask, centre unset", {3, 3}, {1, 0, 1, 0, 0, 1, 1, 1, 0}},
      {"even mask", {2, 3}, {0, 1, 1, 1, 1, 0}},
      {"off-centre member", {3, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"random mask 3 x 4 x 3", {3, 4, 3}, {}},
      {"box 2 x 3 x 2", {2, 3, 2}, {}, true},
      {"random mask 3 x 3 x 3 x 2", {3, 3, 3, 2}, {}},
      {"longer than the arrays", {25, 1}, {}, true},
      {"larger even box", {8, 6}, {}, true},
      {"no members", {3, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"no elements", {0, 3}, {}, true},
  };
  for (const Extents& shape : shapes) {
    // NaN appears only for float and double; for integer types the flag changes nothing.
    std::vector<T> in = testdata::Random<T>(static_cast<std::size_t>(reference::Count(shape)), rng,
                                            /*withNaN=*/true);
    // One output serves all neighbourhoods and both operations, so an element that a call leaves
    // unwritten keeps an older value and is likely to show up as a difference.
    std::vector<T> out(in.size());
    ArrayNT<T> output = View(out, shape);
    for (const Nhood& n : nhoods) {
      // The library refuses a neighbourhood of more dimensions than the input, which
      // RefusesMismatches covers.
      if (n.extents.size() > shape.size()) continue;
      SCOPED_TRACE(std::string(n.name) + " on " + Text(shape));
      // `nhood` and `heights` are views without a copy, so these two vectors must live until both
      // operations have run.
      std::vector<unsigned char> mask = MaskOf(n, rng);
      // Heights are drawn for non-members as well, and these must have no influence.
      std::vector<double> h = Heights(mask.size(), rng);
      const ArrayNT<unsigned char> nhood = View(mask, n.extents);
      const ArrayNT<double> heights = View(h, n.extents);
      imageops::DilateWeighted(View(in, shape), nhood, heights, output);
      // The library call leaves the padding out, while the reference has to be given it. The
      // padding still matters for integers: for unsigned char it is 0 when dilating, and with a
      // height of 3 the outside offers 3, which can win over the elements inside.
      EXPECT_TRUE(SameValues(out, reference::WeightedMorphology(true, in, shape, mask, n.extents, h,
                                                                imageops::DilationIdentity<T>())))
          << "DilateWeighted";
      imageops::ErodeWeighted(View(in, shape), nhood, heights, output);
      EXPECT_TRUE(SameValues(out, reference::WeightedMorphology(false, in, shape, mask, n.extents,
                                                                h, imageops::ErosionIdentity<T>())))
          << "ErodeWeighted";
    }
  }
}

// A padding value of the caller's is read outside, its height added like any other value's; a
// member that can never reach inside reads it everywhere.
TYPED_TEST(WeightedTyped, TakesTheCallersPadding) {
  using T = TypeParam;
  std::mt19937 rng(3);
  const Extents shape{7, 6, 2};
  std::vector<T> in(static_cast<std::size_t>(reference::Count(shape)));
  // Values from 0 to 49 lie on both sides of the paddings 20 and 30, so the outside wins at some
  // border elements and loses at others.
  for (T& x : in) x = static_cast<T>(rng() % 50);
  std::vector<T> out(in.size());
  ArrayNT<T> output = View(out, shape);
  // The line of 15 has offsets -7 to 7 along dimension 1, whose extent is 6. Members at offsets of
  // 6 and 7 either way therefore read the padding at every element.
  for (const Nhood& n : {Nhood{"box", {3, 3, 3}, {}, true}, Nhood{"beyond the array", {1, 15}, {}, true},
                         Nhood{"centre unset", {3, 2}, {1, 1, 0, 1, 0, 1}}}) {
    SCOPED_TRACE(n.name);
    std::vector<unsigned char> mask = MaskOf(n, rng);
    std::vector<double> h(mask.size());
    // Heights from -2 to 4. The cast comes before the subtraction because rng() is unsigned, and 0
    // - 2 would wrap to a huge number.
    for (double& x : h) x = static_cast<double>(rng() % 7) - 2;
    const ArrayNT<unsigned char> nhood = View(mask, n.extents);
    const ArrayNT<double> heights = View(h, n.extents);
    imageops::DilateWeighted(View(in, shape), nhood, heights, output, T(20));
    EXPECT_TRUE(SameValues(
        out, reference::WeightedMorphology(true, in, shape, mask, n.extents, h, T(20))));
    imageops::ErodeWeighted(View(in, shape), nhood, heights, output, T(30));
    EXPECT_TRUE(SameValues(
        out, reference::WeightedMorphology(false, in, shape, mask, n.extents, h, T(30))));
  }
}

// The members and heights are those of the two arrays' regions of interest, which may start at
// different places: a 3 x 3 ROI of a 5 x 5 mask with ones around it, and a 3 x 3 ROI of a 4 x 4
// array of heights with huge heights around it.
TEST(WeightedMorphology, ReadsTheRegionsOfInterest) {
  std::mt19937 rng(5);
  const Extents shape{8, 9};
  std::vector<int> in = testdata::Random<int>(72, rng);
  // Members are elements 0, 3, 5, 7 and 8, with the heights 1, -4, -6, -8.5 and 1e10. For int the
  // last two become -9 and 2147483647, so rounding and saturation are tested here too.
  const std::vector<unsigned char> small{1, 0, 0, 1, 0, 1, 0, 1, 1};
  const std::vector<double> smallHeights{1, -2, 3, -4, 5, -6, 7.5, -8.5, 1e10};
  // What surrounds the regions would show if it were read: extra members in the mask, and heights
  // of a million in the other array.
  std::vector<unsigned char> big(25, 1);
  std::vector<double> bigHeights(16, 1e6);
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c) {
      const auto at = static_cast<std::size_t>(r + c * 3);
      // The same element goes to a different place in each array: element 0 lands at 1 + 1 * 5 = 6
      // in the mask and at 0 + 1 * 4 = 4 in the heights. One shared linear index would pair
      // members with the wrong heights.
      big[static_cast<std::size_t>((r + 1) + (c + 1) * 5)] = small[at];
      bigHeights[static_cast<std::size_t>((r + 0) + (c + 1) * 4)] = smallHeights[at];
    }
  ArrayNT<unsigned char> nhood = View(big, {5, 5});
  ArrayNT<double> heights = View(bigHeights, {4, 4});
  CVector2<int> starts(2), sizes(2);
  starts[0] = starts[1] = 1;
  sizes[0] = sizes[1] = 3;
  nhood.SetRoi(starts, sizes);
  // Only the start along dimension 0 differs: the mask's region begins at (1, 1), the one of the
  // heights at (0, 1). Both are 3 x 3, and they match element by element from their own starts.
  starts[0] = 0;
  heights.SetRoi(starts, sizes);
  std::vector<int> out(in.size());
  ArrayNT<int> output = View(out, shape);
  imageops::DilateWeighted(View(in, shape), nhood, heights, output);
  // The reference knows no regions, so it gets the 3 x 3 contents as whole arrays.
  EXPECT_TRUE(SameValues(out, reference::WeightedMorphology(true, in, shape, small, {3, 3},
                                                            smallHeights,
                                                            std::numeric_limits<int>::lowest())));
  imageops::ErodeWeighted(View(in, shape), nhood, heights, output);
  EXPECT_TRUE(SameValues(out, reference::WeightedMorphology(false, in, shape, small, {3, 3},
                                                            smallHeights,
                                                            std::numeric_limits<int>::max())));
}

// A value of the host's answers, held exactly: integers as integers (64-bit ones must not pass
// through long double, which valgrind emulates in double precision), fractions as long double.
struct Num {
  // Says which one of s, u and f holds the value; the other two stay 0.
  enum Kind { kSigned, kUnsigned, kFloat } kind;
  long long s = 0;
  unsigned long long u = 0;
  long double f = 0;
  // The constructors are implicit so that the tables can mix plain literals in one list. Each
  // literal's own type picks the member, and the ULL suffix keeps a value such as 2^63, which long
  // long cannot hold.
  Num(int v) : kind(kSigned), s(v) {}
  Num(long v) : kind(kSigned), s(v) {}
  Num(long long v) : kind(kSigned), s(v) {}
  Num(unsigned long long v) : kind(kUnsigned), u(v) {}
  Num(double v) : kind(kFloat), f(v) {}
  Num(long double v) : kind(kFloat), f(v) {}
  template <typename T>
  T As() const {
    // The cast starts from the exact member. Through a double, 4611686018427387905 (2^62 + 1)
    // would lose its last unit and the int64 cases could not tell an exact result from a rounded
    // one.
    if (kind == kSigned) return static_cast<T>(s);
    if (kind == kUnsigned) return static_cast<T>(u);
    return static_cast<T>(f);
  }
};

// The image host's own answers (imdilate and imerode with strel("arbitrary", nhood, height)).
struct HostCase {
  // The type name selects the instantiation of ExpectHost. `heights` shares maskExtents with
  // `mask`, and both expected results have the extents of the input.
  const char* name;
  const char* type;
  std::vector<Num> in;
  Extents extents;
  std::vector<unsigned char> mask;
  Extents maskExtents;
  std::vector<double> heights;
  std::vector<Num> dilated, eroded;
};

template <typename T>
std::vector<T> As(const std::vector<Num>& v) {
  std::vector<T> r(v.size());
  for (std::size_t i = 0; i < v.size(); ++i) r[i] = v[i].As<T>();
  return r;
}

template <typename T>
void ExpectHost(const HostCase& c) {
  // The input and the expected results are converted to T from the same exact form, so the table
  // has to hold values that T can represent.
  std::vector<T> in = As<T>(c.in), out(in.size());
  // Copies, because View takes a vector that is not const and the case is const.
  std::vector<unsigned char> mask = c.mask;
  std::vector<double> h = c.heights;
  ArrayNT<T> output = View(out, c.extents);
  // The padding is left out, so the expected values rest on the default outside: for uint8, 0 when
  // dilating and 255 when eroding.
  imageops::DilateWeighted(View(in, c.extents), View(mask, c.maskExtents), View(h, c.maskExtents),
                           output);
  EXPECT_TRUE(SameValues(out, As<T>(c.dilated))) << "DilateWeighted";
  imageops::ErodeWeighted(View(in, c.extents), View(mask, c.maskExtents), View(h, c.maskExtents),
                          output);
  EXPECT_TRUE(SameValues(out, As<T>(c.eroded))) << "ErodeWeighted";
}

TEST(WeightedMorphology, MatchesTheHostsAnswers) {
  const long double inf = std::numeric_limits<long double>::infinity();
  const long double nan = std::numeric_limits<long double>::quiet_NaN();
  const Num i64max = std::numeric_limits<long long>::max();
  const Num i64min = std::numeric_limits<long long>::min();
  const std::vector<Num> u8{0, 10, 250, 255, 100};
  // 2^62 + 1, -2^62, 2^63 - 1024 and its negative. The first is not a double, so adding the height
  // 3 gives ...908 only in integer arithmetic. The last two lie 1024 from the ends of the range,
  // where large heights saturate.
  const std::vector<Num> i64{4611686018427387905LL, -4611686018427387904LL,
                                     9223372036854774784LL, -9223372036854774784LL};
  // With -2.5 rounded to -3, the last element dilates to 32767 - 3 = 32764 and the first erodes to
  // -32768 + 3 = -32765. A height of 1e9 first becomes 32767, so the first element dilates to
  // -32768 + 32767 = -1, not to 32767.
  const std::vector<Num> i16{-32768, -5, 0, 5, 32767};
  // On the even line of 4 the heights 1, 2, 3, 4 belong to offsets -1, 0, 1, 2. At the first
  // element dilation takes 20 + 1 = 21 over 10 + 2, and erosion takes 10 - 2 = 8 under 20 - 3 and
  // 30 - 4.
  const std::vector<Num> ramp{10, 20, 30, 40};
  // 5 6 7; 1 2 3; 9 9 9 and the same plus 10, column by column.
  const std::vector<Num> planes{5, 1, 9, 6, 2, 9, 7, 3, 9, 15, 11, 19, 16, 12, 19, 17, 13, 19};
  // Dilation reads x - o and erosion x + o, so unequal heights show the direction. For uint8 with
  // heights 1, 2, 3, the first element dilates to the greatest of 10 + 1, 0 + 2 and, outside, 0 +
  // 3, which is 11. The last erodes to the least of 255 - 1, 100 - 2 and, outside, 255 - 3, which
  // is 98. The expected values are the host's recorded answers, so they should not be regenerated
  // from the library's own output.
  const std::vector<HostCase> cases = {
      {"uint8: half a unit rounds up", "uint8", u8, {5}, {1, 1, 1}, {3}, {0, 0.5, 0},
       {10, 250, 255, 255, 255}, {0, 0, 10, 100, 99}},
      {"uint8: below half a unit is 0", "uint8", u8, {5}, {1, 1, 1}, {3}, {0, 0.4, 0},
       {10, 250, 255, 255, 255}, {0, 0, 10, 100, 100}},
      {"uint8: a negative height is 0", "uint8", u8, {5}, {1, 1, 1}, {3}, {0, -2.5, 0},
       {10, 250, 255, 255, 255}, {0, 0, 10, 100, 100}},
      {"uint8: saturates at both ends", "uint8", u8, {5}, {1, 1, 1}, {3}, {1, 2, 3},
       {11, 251, 255, 255, 255}, {0, 0, 9, 97, 98}},
      {"uint8: the outside has its height added", "uint8", {0}, {1}, {1, 1, 1}, {3}, {1, 2, 3},
       {3}, {0}},
      {"uint8: the outside has its height taken", "uint8", {255}, {1}, {1, 1, 1}, {3}, {1, 2, 3},
       {255}, {252}},
      {"int8: positive height", "int8", {-128, -120, 0, 120, 127}, {5}, {1, 1, 1}, {3}, {0, 10, 0},
       {-118, 0, 120, 127, 127}, {-128, -128, -120, 0, 117}},
      {"int8: negative height", "int8", {-128, -120, 0, 120, 127}, {5}, {1, 1, 1}, {3},
       {0, -10, 0}, {-120, 0, 120, 127, 120}, {-120, -128, -120, 0, 120}},
      {"int16: -2.5 rounds to -3", "int16", i16, {5}, {1, 1, 1}, {3}, {0, -2.5, 0},
       {-5, 0, 5, 32767, 32764}, {-32765, -32768, -5, 0, 5}},
      {"int16: a huge height saturates first", "int16", i16, {5}, {1, 1, 1}, {3}, {0, 1e9, 0},
       {-1, 32762, 32767, 32767, 32767}, {-32768, -32768, -32767, -32762, 0}},
      {"int16: a huge negative height, then an exact difference", "int16", i16, {5}, {1, 1, 1},
       {3}, {0, -1e9, 0}, {-5, 0, 5, 32767, 5}, {-5, -32768, -5, 0, 5}},
      {"int64: exact beyond double", "int64", i64, {4}, {1, 1, 1}, {3}, {0, 3, 0},
       {4611686018427387908LL, 9223372036854774784LL, 9223372036854774787LL,
        9223372036854774784LL},
       {-4611686018427387904LL, -4611686018427387907LL, -9223372036854774784LL,
        -9223372036854774787LL}},
      {"int64: saturates at both ends", "int64", i64, {4}, {1, 1, 1}, {3},
       {0, 4611686018427389952.0, 0},
       {i64max, 9223372036854774784LL, i64max, 9223372036854774784LL},
       {-4611686018427387904LL, i64min, -9223372036854774784LL, i64min}},
      {"int64: the lowest height", "int64", i64, {4}, {1, 1, 1}, {3}, {0, -1e19, 0},
       {-4611686018427387903LL, 9223372036854774784LL, -1024, 9223372036854774784LL},
       {-4611686018427387904LL, 4611686018427387904LL, -9223372036854774784LL, 1024}},
      {"uint64: exact beyond double", "uint64",
       {1152921504606846976LL, 9223372036854775808ULL, 5}, {3}, {1, 1, 1}, {3}, {0, 3, 0},
       {9223372036854775808ULL, 9223372036854775811ULL, 9223372036854775808ULL},
       {1152921504606846973LL, 5, 2}},
      {"double: the outside is an infinity", "double", {0, 0, 0}, {3}, {1, 1, 1}, {3}, {1, 2, 3},
       {2, 3, 3}, {-3, -3, -2}},
      {"double: even line", "double", ramp, {4}, {1, 1}, {2}, {1, 2}, {11, 21, 31, 41},
       {9, 19, 29, 39}},
      {"double: even line of 4", "double", ramp, {4}, {1, 1, 1, 1}, {4}, {1, 2, 3, 4},
       {21, 31, 41, 42}, {8, 9, 19, 29}},
      {"double: a non-member's height is not read", "double", ramp, {4}, {1, 0, 1}, {3},
       {1, 2, 3}, {21, 31, 41, 33}, {17, 9, 19, 29}},
      {"double: no members", "double", ramp, {4}, {0, 0, 0}, {3}, {1, 2, 3},
       {-inf, -inf, -inf, -inf}, {inf, inf, inf, inf}},
      {"double: NaN never wins", "double", {1, 2, nan, 4, 5}, {5}, {1, 1, 1}, {3}, {0, 1, 0},
       {2, 3, 4, 5, 6}, {0, 1, 2, 3, 4}},
      {"double: NaN only", "double", {nan, nan, nan}, {3}, {1, 1, 1}, {3}, {0, 1, 0},
       {-inf, -inf, -inf}, {inf, inf, inf}},
      {"double: infinities", "double", {1, 2, inf, 4, -inf}, {5}, {1, 1, 1}, {3}, {0, 1, 0},
       {2, inf, inf, inf, 4}, {0, 1, 2, -inf, -inf}},
      {"double: the sum overflows", "double", {1e308, -1e308}, {2}, {1, 1}, {2}, {1e308, 1e308},
       {inf, inf}, {-inf, -inf}},
      {"single: a height past its range is an infinity", "single", {1, inf, -inf}, {3},
       {1, 1, 1}, {3}, {0, -1e39, 0}, {inf, 1, inf}, {inf, -inf, inf}},
      {"single: and the other way", "single", {1, inf, -inf}, {3}, {1, 1, 1}, {3}, {0, 1e39, 0},
       {inf, inf, inf}, {-inf, -inf, -inf}},
      {"single: the sum is rounded as a single", "single", {-15.3806877L}, {1}, {1, 1, 1}, {3},
       {4.0224406123161316, 4.0224406123161316, 4.0224406123161316}, {-11.3582478L},
       {-19.4031277L}},
      {"single: the difference is rounded as a single", "single", {13.9565153L}, {1}, {1, 1, 1},
       {3}, {17.001726627349854, 17.001726627349854, 17.001726627349854}, {30.9582405L},
       {-3.04521084L}},
      {"double: 3-D", "double", planes, {3, 3, 2}, {1, 1, 1, 1}, {1, 2, 2}, {1, 2, 3, 4},
       {6, 2, 10, 7, 3, 11, 8, 4, 11, 16, 12, 20, 17, 13, 21, 18, 14, 21},
       {4, 0, 7, 5, 1, 7, 6, 2, 8, 14, 10, 17, 15, 11, 17, 16, 12, 18}},
  };
  // Turns the type name of a case into an instantiation. A case with a new type name needs an
  // entry here.
  const std::map<std::string, std::function<void(const HostCase&)>> byType = {
      {"uint8", ExpectHost<unsigned char>}, {"int8", ExpectHost<signed char>},
      {"int16", ExpectHost<short>},         {"int64", ExpectHost<Ipp64s>},
      {"uint64", ExpectHost<Ipp64u>},       {"single", ExpectHost<float>},
      {"double", ExpectHost<double>}};
  for (const HostCase& c : cases) {
    SCOPED_TRACE(c.name);
    // at() throws for a name that is not in the map, so a misspelt type fails the test and is not
    // passed over.
    byType.at(c.type)(c);
  }
}

TEST(WeightedMorphology, RefusesMismatches) {
  std::vector<short> in(12, 1), other(24, 0);
  // The 27 elements serve the 3 x 3 views and the 3 x 3 x 3 ones; a view uses only as many as its
  // extents need.
  std::vector<unsigned char> mask(27, 1);
  std::vector<double> h(27, 1.0);
  const ArrayNT<short> input = View(in, {4, 3});
  const ArrayNT<unsigned char> nhood = View(mask, {3, 3});
  const ArrayNT<double> heights = View(h, {3, 3});
  // As many elements as the input but with the extents swapped, so only a comparison dimension by
  // dimension can refuse it.
  ArrayNT<short> wrongExtent = View(other, {3, 4});
  ArrayNT<short> fine = View(other, {4, 3});
  // A second view of the input's own vector: the array objects differ and only the memory is
  // shared.
  ArrayNT<short> sameMemory = View(in, {4, 3});
  ArrayNT<short> withRoi = View(other, {4, 3});
  CVector2<int> starts(2), sizes(2);
  starts[0] = 1;
  starts[1] = 0;
  sizes[0] = 3;
  sizes[1] = 3;
  withRoi.SetRoi(starts, sizes);
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* text;
  };
  // Each row is meant to break one rule alone. The 3-D neighbourhood comes with 3-D heights so
  // that the rule on equal extents holds and the one on dimensions has to refuse. The row with a
  // ROI passes a padding, so that form of the call is checked as well.
  const std::vector<Case> cases = {
      {"other extents", [&] { imageops::DilateWeighted(input, nhood, heights, wrongExtent); },
       "DilateWeighted: output extents differ from the input's"},
      {"neighbourhood of more dimensions",
       [&] { imageops::ErodeWeighted(input, View(mask, {3, 3, 3}), View(h, {3, 3, 3}), fine); },
       "ErodeWeighted: the neighbourhood has more dimensions than the input"},
      {"heights of other extents",
       [&] { imageops::DilateWeighted(input, nhood, View(h, {3, 2}), fine); },
       "DilateWeighted: the heights' extents differ from the neighbourhood's"},
      {"heights of more dimensions",
       [&] { imageops::ErodeWeighted(input, nhood, View(h, {3, 3, 3}), fine); },
       "ErodeWeighted: the heights' extents differ from the neighbourhood's"},
      {"output with a ROI",
       [&] { imageops::ErodeWeighted(input, nhood, heights, withRoi, short(1)); },
       "ErodeWeighted: input and output must be whole arrays (no region of interest)"},
      {"output in the input's memory",
       [&] { imageops::DilateWeighted(input, nhood, heights, sameMemory); },
       "DilateWeighted: input and output share memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      // The expected text begins with the name of the operation called, so a message that names
      // the other operation fails.
      EXPECT_EQ(e.GetErrMessage(), std::string("Error Message: ") + c.text);
      EXPECT_EQ(e.GetErrCode(), 0);
    }
  }
}

}  // namespace
