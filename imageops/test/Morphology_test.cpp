// Dilate and Erode against the brute-force reference (Reference.h): every element type, arrays of
// 1 to 4 dimensions with extents 1 and 2 among them, and a table of neighbourhoods (odd and even
// boxes, lines, masks with and without the centre, more dimensions, none or no members, larger
// than the array), NaN and infinities in the data; then the rules the table cannot show and the
// refusals.
#include <imageops/Morphology.h>

#include <cmath>
#include <cstddef>
#include <cstdint>
#include <functional>
#include <limits>
#include <random>
#include <string>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "Reference.h"
#include "TestData.h"

namespace {

using reference::Extents;
using testdata::SameValues;
using testdata::Text;
using testdata::View;

struct Nhood {
  const char* name;
  Extents extents;
  std::vector<unsigned char> mask;  // empty: all ones; otherwise one entry per element
  bool random = false;              // members drawn at random, the same for every type
};

std::vector<unsigned char> MaskOf(const Nhood& n) {
  if (!n.mask.empty()) return n.mask;
  return std::vector<unsigned char>(static_cast<std::size_t>(reference::Count(n.extents)), 1);
}

const std::vector<Extents>& Shapes() {
  static const std::vector<Extents> shapes = {
      {1},     {2},     {17},      {1, 1},     {2, 1},    {1, 2},       {2, 2},       {13, 1},
      {1, 17}, {9, 11}, {2, 2, 2}, {16, 7, 5}, {1, 6, 2}, {6, 5, 4, 3}, {2, 1, 2, 2}, {3, 2, 1, 4},
      {3, 3, 3}, {3, 1, 2}, {1, 3, 3}, {2, 3, 1, 2}};
  return shapes;
}

const std::vector<Nhood>& Nhoods() {
  static const std::vector<Nhood> nhoods = {
      {"single member", {1}, {}},
      {"odd line", {3}, {}},
      {"even line", {2}, {}},
      {"odd box", {3, 3}, {}},
      {"even box", {2, 2}, {}},
      {"box 4 x 3", {4, 3}, {}},
      {"row line", {1, 5}, {}},
      {"column line 6", {6, 1}, {}},
      {"mask, centre unset", {3, 3}, {1, 0, 1, 0, 0, 1, 1, 1, 0}},
      {"even mask", {2, 3}, {0, 1, 1, 1, 1, 0}},
      {"off-centre member", {3, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 1}},
      {"centre member alone", {3, 3}, {0, 0, 0, 0, 1, 0, 0, 0, 0}},
      {"centre member alone, 1 x 2 x 3", {1, 2, 3}, {0, 0, 1, 0, 0, 0}},
      {"box 3 x 3 x 3", {3, 3, 3}, {}},
      {"box 2 x 3 x 2", {2, 3, 2}, {}},
      {"random mask 3 x 4 x 3", {3, 4, 3}, {}, true},
      {"mask 2 x 2 x 2", {2, 2, 2}, {1, 0, 0, 1, 1, 1, 0, 1}},
      {"random mask 3 x 3 x 3 x 2", {3, 3, 3, 2}, {}, true},
      {"random mask 3 x 3 x 3", {3, 3, 3}, {}, true},
      {"random mask 3 x 2 x 2", {3, 2, 2}, {}, true},
      {"mask 3 x 1 x 3, centre unset", {3, 1, 3}, {1, 0, 0, 0, 0, 1, 0, 1, 1}},
      {"line 1 x 1 x 3", {1, 1, 3}, {}},
      {"box 3 x 3 x 3 x 3", {3, 3, 3, 3}, {}},
      {"line along dimension 2", {1, 1, 4}, {}},
      {"longer than the arrays", {25, 1}, {}},
      {"larger even box", {8, 6}, {}},
      {"no members", {3, 3}, {0, 0, 0, 0, 0, 0, 0, 0, 0}},
      {"no elements", {0, 3}, {}},
  };
  return nhoods;
}

// The members of a table entry; random ones are seeded by the entry's size.
std::vector<unsigned char> MembersOf(const Nhood& n) {
  if (!n.random) return MaskOf(n);
  std::mt19937 rng(static_cast<unsigned>(reference::Count(n.extents)));
  return testdata::Bits(static_cast<std::size_t>(reference::Count(n.extents)), rng, 0.5);
}

template <typename T>
class MorphologyTyped : public ::testing::Test {};
using ElementTypes = testdata::ImageTypes;
TYPED_TEST_SUITE(MorphologyTyped, ElementTypes);

TYPED_TEST(MorphologyTyped, MatchesReferenceOnEveryShapeAndNeighbourhood) {
  using T = TypeParam;
  std::mt19937 rng(7);
  for (const Extents& shape : Shapes()) {
    std::vector<T> in = testdata::Random<T>(static_cast<std::size_t>(reference::Count(shape)), rng,
                                            /*withNaN=*/true);
    const ArrayNT<T> input = View(in, shape);
    for (const Nhood& n : Nhoods()) {
      if (n.extents.size() > shape.size()) continue;
      SCOPED_TRACE(std::string(n.name) + " on " + Text(shape));
      std::vector<unsigned char> mask = MembersOf(n);
      const ArrayNT<unsigned char> nhood = View(mask, n.extents);
      std::vector<T> out(in.size());
      ArrayNT<T> output = View(out, shape);

      imageops::Dilate(input, nhood, output);
      EXPECT_TRUE(SameValues(out, reference::Morphology(true, in, shape, mask, n.extents,
                                                        imageops::DilationIdentity<T>())))
          << "Dilate";
      imageops::Erode(input, nhood, output);
      EXPECT_TRUE(SameValues(out, reference::Morphology(false, in, shape, mask, n.extents,
                                                        imageops::ErosionIdentity<T>())))
          << "Erode";
    }
  }
}

// Masks whose rows break into chords of several lengths, the shared rows of running extremes
// they read, and the boxes that reach beyond two dimensions: long lines (lengths up to and past a
// power of two), a disk, a cross, boxes of odd and even sizes, a 3-D ball and boxes, on arrays
// wider than the neighbourhoods and with NaN and infinities in the data.
std::vector<unsigned char> Disk(int size, int r2) {
  std::vector<unsigned char> m(static_cast<std::size_t>(size * size));
  const int c = (size - 1) / 2;
  for (int y = 0; y < size; ++y)
    for (int x = 0; x < size; ++x)
      m[static_cast<std::size_t>(x + y * size)] = (x - c) * (x - c) + (y - c) * (y - c) <= r2;
  return m;
}

std::vector<unsigned char> Ball18() {
  std::vector<unsigned char> m(27);
  for (int i = 0; i < 27; ++i)
    m[static_cast<std::size_t>(i)] = (i % 3 != 1) + (i / 3 % 3 != 1) + (i / 9 != 1) <= 2;
  return m;
}

std::vector<unsigned char> Ball6() {
  std::vector<unsigned char> m(27);
  for (int i = 0; i < 27; ++i)
    m[static_cast<std::size_t>(i)] = (i % 3 != 1) + (i / 3 % 3 != 1) + (i / 9 != 1) <= 1;
  return m;
}

TYPED_TEST(MorphologyTyped, MatchesReferenceOnChordsAndLongLines) {
  using T = TypeParam;
  std::mt19937 rng(13);
  const std::vector<Nhood> nhoods = {
      {"line 31", {31, 1}, {}},
      {"line 16", {16}, {}},
      {"line 17", {17, 1}, {}},
      {"disk 15 (r^2 <= 56)", {15, 15}, Disk(15, 56)},
      {"even disk 8", {8, 8}, Disk(8, 10)},
      {"cross 3 x 3", {3, 3}, {0, 1, 0, 1, 1, 1, 0, 1, 0}},
      {"box 7 x 7", {7, 7}, {}},
      {"box 6 x 4", {6, 4}, {}},
      {"ball of 18", {3, 3, 3}, Ball18()},
      {"ball of 6", {3, 3, 3}, Ball6()},
      {"box 3 x 3 x 3 x 2", {3, 3, 3, 2}, {}},
      {"box 5 x 1 x 4", {5, 1, 4}, {}},
      {"box 4 x 3 x 2 x 3", {4, 3, 2, 3}, {}},
      {"random mask 9 x 3 x 3", {9, 3, 3}, testdata::Bits(81, rng, 0.6)},
  };
  for (const Extents& shape :
       {Extents{70}, Extents{45, 23}, Extents{40, 9, 5}, Extents{33, 4, 3, 5}}) {
    std::vector<T> in = testdata::Random<T>(static_cast<std::size_t>(reference::Count(shape)), rng,
                                            /*withNaN=*/true);
    std::vector<T> out(in.size());
    ArrayNT<T> output = View(out, shape);
    for (const Nhood& n : nhoods) {
      if (n.extents.size() > shape.size()) continue;
      SCOPED_TRACE(std::string(n.name) + " on " + Text(shape));
      std::vector<unsigned char> mask = MaskOf(n);
      const ArrayNT<unsigned char> nhood = View(mask, n.extents);
      imageops::Dilate(View(in, shape), nhood, output);
      EXPECT_TRUE(SameValues(out, reference::Morphology(true, in, shape, mask, n.extents,
                                                        imageops::DilationIdentity<T>())))
          << "Dilate";
      imageops::Erode(View(in, shape), nhood, output);
      EXPECT_TRUE(SameValues(out, reference::Morphology(false, in, shape, mask, n.extents,
                                                        imageops::ErosionIdentity<T>())))
          << "Erode";
    }
  }
}

// Every neighbourhood of a 3 x 3 window (box, cross, other subsets, even sizes, lines, masks
// without the centre) on rows wide enough for whole vectors and with every leftover count, rows
// of 4 KiB (two output rows per pass), heights that leave 1, 2 or 3 rows for the last pass, one
// to four dimensions, the identity or the caller's padding (NaN too), NaN, infinities and the
// extremes of the type in the data.
TYPED_TEST(MorphologyTyped, MatchesReferenceOnEveryWindowOf3x3) {
  using T = TypeParam;
  std::mt19937 rng(17);
  const unsigned char o = 0, X = 1;
  const std::vector<Nhood> nhoods = {
      {"box 3 x 3", {3, 3}, {}},
      {"cross 3 x 3", {3, 3}, {o, X, o, X, X, X, o, X, o}},
      {"ring", {3, 3}, {X, X, X, X, o, X, X, X, X}},
      {"diagonal", {3, 3}, {X, o, o, o, X, o, o, o, X}},
      {"corner", {3, 3}, {o, o, o, o, o, o, o, o, X}},
      {"box 2 x 2", {2, 2}, {}},
      {"box 3 x 2", {3, 2}, {}},
      {"column 1 x 3", {1, 3}, {}},
      {"random 3 x 3 (a)", {3, 3}, testdata::Bits(9, rng, 0.5)},
      {"random 3 x 3 (b)", {3, 3}, testdata::Bits(9, rng, 0.5)},
      {"random 3 x 3 (c)", {3, 3}, testdata::Bits(9, rng, 0.7)},
  };
  const int page = static_cast<int>(4096 / sizeof(T));
  const std::vector<Extents> shapes = {{71, 1}, {70, 2},     {69, 3},        {67, 9},
                                       {1, 9},  {2, 5},      {3, 7},         {page, 7},
                                       {2 * page, 3},        {35, 6, 3},     {33, 5, 2, 2}};
  std::vector<T> pads{T(1)};
  if constexpr (std::numeric_limits<T>::has_quiet_NaN)
    pads.push_back(std::numeric_limits<T>::quiet_NaN());
  for (const Extents& shape : shapes) {
    std::vector<T> in = testdata::Random<T>(static_cast<std::size_t>(reference::Count(shape)), rng,
                                            /*withNaN=*/true);
    const ArrayNT<T> input = View(in, shape);
    std::vector<T> out(in.size());
    ArrayNT<T> output = View(out, shape);
    for (const Nhood& n : nhoods) {
      SCOPED_TRACE(std::string(n.name) + " on " + Text(shape));
      std::vector<unsigned char> mask = MaskOf(n);
      const ArrayNT<unsigned char> nhood = View(mask, n.extents);
      imageops::Dilate(input, nhood, output);
      EXPECT_TRUE(SameValues(out, reference::Morphology(true, in, shape, mask, n.extents,
                                                        imageops::DilationIdentity<T>())))
          << "Dilate";
      imageops::Erode(input, nhood, output);
      EXPECT_TRUE(SameValues(out, reference::Morphology(false, in, shape, mask, n.extents,
                                                        imageops::ErosionIdentity<T>())))
          << "Erode";
      for (const T pad : pads) {
        imageops::Dilate(input, nhood, output, pad);
        EXPECT_TRUE(SameValues(out, reference::Morphology(true, in, shape, mask, n.extents, pad)))
            << "Dilate, padding " << +pad;
        imageops::Erode(input, nhood, output, pad);
        EXPECT_TRUE(SameValues(out, reference::Morphology(false, in, shape, mask, n.extents, pad)))
            << "Erode, padding " << +pad;
      }
    }
  }
}

// A padding value of the caller's replaces the identity wherever nothing inside is read, and only
// there: 0/1 data (a logical image) erodes with 1 outside, not with the type's maximum.
TYPED_TEST(MorphologyTyped, TakesTheCallersPadding) {
  using T = TypeParam;
  std::mt19937 rng(3);
  const Extents shape{7, 6, 2};
  std::vector<T> in(static_cast<std::size_t>(reference::Count(shape)));
  for (T& x : in) x = static_cast<T>(rng() % 2);
  const ArrayNT<T> input = View(in, shape);
  std::vector<T> out(in.size());
  ArrayNT<T> output = View(out, shape);
  for (const Nhood& n :
       {Nhood{"box", {3, 3, 3}, {}}, Nhood{"ball of 6", {3, 3, 3}, Ball6()},
        Nhood{"centre unset", {3, 2}, {1, 1, 0, 1, 0, 1}},
        Nhood{"no members", {2, 2}, {0, 0, 0, 0}}}) {
    SCOPED_TRACE(n.name);
    std::vector<unsigned char> mask = MaskOf(n);
    const ArrayNT<unsigned char> nhood = View(mask, n.extents);
    imageops::Dilate(input, nhood, output, T(0));
    EXPECT_TRUE(SameValues(out, reference::Morphology(true, in, shape, mask, n.extents, T(0))));
    imageops::Erode(input, nhood, output, T(1));
    EXPECT_TRUE(SameValues(out, reference::Morphology(false, in, shape, mask, n.extents, T(1))));
  }
}

// A neighbourhood whose one member is its centre reads each element alone (a copy), yet keeps
// the rules: the caller's padding still wins where it is the larger (the smaller for erosion),
// and NaN reads as the padding. Pads inside the data's range and a 1-D mask of one element.
TYPED_TEST(MorphologyTyped, CentreMemberAloneKeepsPaddingAndNaNRules) {
  using T = TypeParam;
  std::mt19937 rng(11);
  const Extents shape{9, 4, 3};
  std::vector<T> in = testdata::Random<T>(static_cast<std::size_t>(reference::Count(shape)), rng,
                                          /*withNaN=*/true);
  const ArrayNT<T> input = View(in, shape);
  std::vector<T> out(in.size());
  ArrayNT<T> output = View(out, shape);
  for (const Nhood& n :
       {Nhood{"one element", {1}, {1}}, Nhood{"centre of 1 x 3", {1, 3}, {0, 1, 0}}}) {
    for (const T pad : {T(5), T(30), imageops::DilationIdentity<T>()}) {
      SCOPED_TRACE(std::string(n.name) + ", pad " + std::to_string(static_cast<double>(pad)));
      std::vector<unsigned char> mask = MaskOf(n);
      const ArrayNT<unsigned char> nhood = View(mask, n.extents);
      imageops::Dilate(input, nhood, output, pad);
      EXPECT_TRUE(SameValues(out, reference::Morphology(true, in, shape, mask, n.extents, pad)));
      imageops::Erode(input, nhood, output, pad);
      EXPECT_TRUE(SameValues(out, reference::Morphology(false, in, shape, mask, n.extents, pad)));
    }
  }
}

// NaN never wins a comparison, whatever its place among the members: it is skipped like the
// outside, so an element that reads only NaN gets the identity.
TYPED_TEST(MorphologyTyped, NaNNeverWins) {
  using T = TypeParam;
  if constexpr (std::numeric_limits<T>::has_quiet_NaN) {
    const T nan = std::numeric_limits<T>::quiet_NaN();
    const T inf = std::numeric_limits<T>::infinity();
    std::vector<T> in{nan, 2, nan, nan, nan, -1};
    std::vector<unsigned char> line{1, 1, 1};
    std::vector<T> out(in.size());
    ArrayNT<T> output = View(out, {6});
    imageops::Dilate(View(in, {6}), View(line, {3}), output);
    EXPECT_TRUE(SameValues(out, std::vector<T>{2, 2, 2, -inf, -1, -1}));
    imageops::Erode(View(in, {6}), View(line, {3}), output);
    EXPECT_TRUE(SameValues(out, std::vector<T>{2, 2, 2, inf, -1, -1}));
  }
}

// The members are the neighbourhood's ROI elements, the centre that of the ROI: a 3 x 3 ROI in
// the middle of a 5 x 5 mask acts as that 3 x 3 mask alone.
TEST(Morphology, ReadsTheNeighbourhoodsRegionOfInterest) {
  std::mt19937 rng(5);
  const Extents shape{8, 9};
  std::vector<double> in = testdata::Random<double>(72, rng);
  std::vector<unsigned char> big(25, 1);  // ones around the ROI
  std::vector<unsigned char> small{1, 0, 0, 1, 0, 1, 0, 0, 1};
  for (int r = 0; r < 3; ++r)
    for (int c = 0; c < 3; ++c)
      big[static_cast<std::size_t>((r + 1) + (c + 1) * 5)] =
          small[static_cast<std::size_t>(r + c * 3)];
  ArrayNT<unsigned char> nhood = View(big, {5, 5});
  CVector2<int> starts(2), sizes(2);
  starts[0] = starts[1] = 1;
  sizes[0] = sizes[1] = 3;
  nhood.SetRoi(starts, sizes);
  std::vector<double> out(in.size());
  ArrayNT<double> output = View(out, shape);
  imageops::Dilate(View(in, shape), nhood, output);
  EXPECT_TRUE(SameValues(out, reference::Morphology(true, in, shape, small, {3, 3},
                                                    -std::numeric_limits<double>::infinity())));
}

// Arrays large enough for an inset, several slabs along the last dimension and the in-place
// lines of a box with a ring of more than one slice.
TEST(Morphology, MatchesReferenceOnLargerArrays) {
  std::mt19937 rng(11);
  const Extents shape{37, 21, 9};
  std::vector<short> in =
      testdata::Random<short>(static_cast<std::size_t>(reference::Count(shape)), rng);
  std::vector<short> out(in.size());
  ArrayNT<short> output = View(out, shape);
  const std::vector<Nhood> nhoods = {
      {"box 5 x 4 x 3", {5, 4, 3}, {}},
      {"box 1 x 6 x 5", {1, 6, 5}, {}},
      {"sparse mask 5 x 5 x 3", {5, 5, 3}, testdata::Bits(75, rng, 0.3)}};
  for (const Nhood& n : nhoods) {
    SCOPED_TRACE(n.name);
    std::vector<unsigned char> mask = MaskOf(n);
    imageops::Dilate(View(in, shape), View(mask, n.extents), output);
    EXPECT_TRUE(
        SameValues(out, reference::Morphology<short>(true, in, shape, mask, n.extents,
                                                     std::numeric_limits<short>::lowest())));
    imageops::Erode(View(in, shape), View(mask, n.extents), output);
    EXPECT_TRUE(SameValues(out, reference::Morphology<short>(false, in, shape, mask, n.extents,
                                                             std::numeric_limits<short>::max())));
  }
}

// Volumes whose slices are walked in several bands of rows (rows too long for 3 slices to stay in
// cache), with NaN, infinities and the slabs along a last dimension of a 4-D array.
TEST(Morphology, MatchesReferenceOnVolumesOfSeveralBands) {
  std::mt19937 rng(17);
  const Extents shape{4100, 17, 2, 2};
  std::vector<double> in = testdata::Random<double>(
      static_cast<std::size_t>(reference::Count(shape)), rng, /*withNaN=*/true);
  std::vector<double> out(in.size());
  ArrayNT<double> output = View(out, shape);
  const std::vector<Nhood> nhoods = {{"box 3 x 3 x 3", {3, 3, 3}, {}},
                                     {"ball of 18", {3, 3, 3}, Ball18()},
                                     {"ball of 6", {3, 3, 3}, Ball6()},
                                     {"random mask 3 x 3 x 3", {3, 3, 3}, testdata::Bits(27, rng, 0.5)}};
  const double inf = std::numeric_limits<double>::infinity();
  for (const Nhood& n : nhoods) {
    SCOPED_TRACE(n.name);
    std::vector<unsigned char> mask = MaskOf(n);
    imageops::Dilate(View(in, shape), View(mask, n.extents), output);
    EXPECT_TRUE(SameValues(out, reference::Morphology(true, in, shape, mask, n.extents, -inf)));
    imageops::Erode(View(in, shape), View(mask, n.extents), output);
    EXPECT_TRUE(SameValues(out, reference::Morphology(false, in, shape, mask, n.extents, inf)));
  }
}

// u8 volumes whose rows are a multiple of 32 elements, made two output rows (or, for the box,
// two slices) at a time: rows of one to four vectors and of many, an odd number of rows (the
// last step's second row falls outside), bands of rows, slabs of 2 and 3 slices (pairs and a
// slice left over), volumes along a 4th dimension whose slabs cross from one volume to the next,
// a box cut by the volume's first and last slices and padding other than the identity. The box
// on rows of 1 to 4 vectors of 64 in slabs of pairs takes the steps with whole rows in registers
// where the CPU has AVX-512.
TEST(Morphology, MatchesReferenceOnU8VolumesOfWholeVectorRows) {
  std::mt19937 rng(19);
  const std::vector<Nhood> nhoods = {{"box 3 x 3 x 3", {3, 3, 3}, {}},
                                     {"ball of 18", {3, 3, 3}, Ball18()},
                                     {"ball of 6", {3, 3, 3}, Ball6()},
                                     {"box 3 x 3 x 2", {3, 3, 2}, {}}};
  // Each shape with the first `count` neighbourhoods; the bands' long rows with the default
  // padding only.
  struct Volume {
    Extents shape;
    std::size_t count;
    std::vector<int> pads;  // -1: the identity
  };
  const std::vector<Volume> volumes = {{{64, 7, 5}, 4, {-1, 7, 250}},
                                       {{128, 5, 4}, 4, {-1, 7, 250}},
                                       {{96, 6, 3}, 4, {-1, 7, 250}},
                                       {{32, 4, 3, 2}, 4, {-1, 7, 250}},
                                       {{64, 6, 20}, 4, {-1, 7, 250}},
                                       {{32, 4, 3, 6}, 4, {-1, 7, 250}},
                                       {{128, 5, 17}, 1, {-1, 7, 250}},
                                       {{192, 3, 16}, 1, {-1, 7}},
                                       {{256, 4, 3, 6}, 1, {-1, 7}},
                                       {{8192, 23, 2}, 3, {-1}}};
  using U8 = unsigned char;
  for (const Volume& v : volumes) {
    const Extents& shape = v.shape;
    std::vector<U8> in =
        testdata::Random<U8>(static_cast<std::size_t>(reference::Count(shape)), rng);
    std::vector<U8> out(in.size());
    ArrayNT<U8> output = View(out, shape);
    for (std::size_t k = 0; k < v.count; ++k) {
      const Nhood& n = nhoods[k];
      for (const int pad : v.pads) {
        SCOPED_TRACE(std::string(n.name) + " on " + Text(shape) + ", pad " + std::to_string(pad));
        std::vector<unsigned char> mask = MaskOf(n);
        const ArrayNT<unsigned char> nhood = View(mask, n.extents);
        const U8 dilatePad = pad < 0 ? U8(0) : U8(pad), erodePad = pad < 0 ? U8(255) : U8(pad);
        imageops::Dilate(View(in, shape), nhood, output, dilatePad);
        EXPECT_TRUE(
            SameValues(out, reference::Morphology(true, in, shape, mask, n.extents, dilatePad)));
        imageops::Erode(View(in, shape), nhood, output, erodePad);
        EXPECT_TRUE(
            SameValues(out, reference::Morphology(false, in, shape, mask, n.extents, erodePad)));
      }
    }
  }
}

// Volumes whose output is past the size of a core's L2: with the output on a 64-byte boundary the
// box's pairs of slices write it past the caches where the CPU has AVX2 or AVX-512; one byte
// further it is written as usual, which the reference checks once per volume. A slice count
// that leaves slices outside the pairs, and padding.
TEST(Morphology, MatchesReferenceOnLargeU8Volumes) {
  std::mt19937 rng(23);
  using U8 = unsigned char;
  std::vector<unsigned char> mask(27, 1);
  const ArrayNT<unsigned char> nhood = View(mask, {3, 3, 3});
  for (const Extents& shape : {Extents{256, 64, 65}, Extents{128, 96, 96}}) {
    std::vector<U8> in =
        testdata::Random<U8>(static_cast<std::size_t>(reference::Count(shape)), rng);
    std::vector<U8> buffer(in.size() + 128);
    const auto misalignment = reinterpret_cast<std::uintptr_t>(buffer.data()) % 64;
    U8* const aligned = buffer.data() + (64 - misalignment) % 64;
    // The output at `aligned + shift`, as a vector.
    auto run = [&](bool dilate, U8 pad, std::ptrdiff_t shift) {
      ArrayNT<U8> output = View(aligned + shift, shape);
      if (dilate)
        imageops::Dilate(View(in, shape), nhood, output, pad);
      else
        imageops::Erode(View(in, shape), nhood, output, pad);
      return std::vector<U8>(aligned + shift, aligned + shift + in.size());
    };
    EXPECT_TRUE(SameValues(run(true, 0, 1),
                           reference::Morphology(true, in, shape, mask, {3, 3, 3}, U8(0))))
        << Text(shape);
    for (const bool dilate : {true, false})
      for (const int pad : {-1, 7}) {
        SCOPED_TRACE(Text(shape) + (dilate ? ", dilation" : ", erosion") + ", pad " +
                     std::to_string(pad));
        const U8 p = pad >= 0 ? U8(pad) : dilate ? U8(0) : U8(255);
        const std::vector<U8> usual = run(dilate, p, 1);
        EXPECT_TRUE(SameValues(run(dilate, p, 0), usual));
      }
  }
}

// An empty input is left alone, whatever the neighbourhood.
TEST(Morphology, EmptyInputWritesNothing) {
  std::vector<float> in, out;
  std::vector<unsigned char> mask(9, 1);
  ArrayNT<float> output = View(out, {0, 4});
  EXPECT_NO_THROW(imageops::Dilate(View(in, {0, 4}), View(mask, {3, 3}), output));
  EXPECT_NO_THROW(imageops::Erode(View(in, {0, 4}), View(mask, {3, 3}), output));
}

TEST(Morphology, RefusesMismatches) {
  std::vector<unsigned char> in(12, 1), other(24, 0), mask(27, 1);
  const ArrayNT<unsigned char> input = View(in, {4, 3});
  const ArrayNT<unsigned char> nhood2 = View(mask, {3, 3});
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* text;
  };
  ArrayNT<unsigned char> wrongExtent = View(other, {3, 4});
  ArrayNT<unsigned char> wrongDims = View(other, {4, 3, 2});
  ArrayNT<unsigned char> fine = View(other, {4, 3});
  ArrayNT<unsigned char> sameMemory = View(in, {4, 3});
  ArrayNT<unsigned char> withRoi = View(other, {4, 3});
  CVector2<int> starts(2), sizes(2);
  starts[0] = 1;
  starts[1] = 0;
  sizes[0] = 3;
  sizes[1] = 3;
  withRoi.SetRoi(starts, sizes);
  const std::vector<Case> cases = {
      {"other extents", [&] { imageops::Dilate(input, nhood2, wrongExtent); },
       "Dilate: output extents differ from the input's"},
      {"other dimension count", [&] { imageops::Erode(input, nhood2, wrongDims); },
       "Erode: output extents differ from the input's"},
      {"neighbourhood of more dimensions",
       [&] {
         imageops::Dilate(input, View(mask, {3, 3, 3}), fine);
       },
       "Dilate: the neighbourhood has more dimensions than the input"},
      {"output with a ROI",
       [&] { imageops::Erode(input, nhood2, withRoi, static_cast<unsigned char>(1)); },
       "Erode: input and output must be whole arrays (no region of interest)"},
      {"output in the input's memory", [&] { imageops::Dilate(input, nhood2, sameMemory); },
       "Dilate: input and output share memory"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      EXPECT_EQ(e.GetErrMessage(), std::string("Error Message: ") + c.text);
      EXPECT_EQ(e.GetErrCode(), 0);
    }
  }
}

}  // namespace
