// Reconstruct against the brute-force reference (Reference.h): every element type, arrays of 1 to
// 4 dimensions with extents 1 and 2 among them, every connectivity number (and those of fewer or
// more dimensions than the arrays), markers below the mask, sparse seeds and markers partly above
// the mask, infinities and class extremes; long propagation paths; ConnectivityMask's table; the
// refusals.
#include <imageops/imageops.h>

#include <functional>
#include <limits>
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

// The members of a mask, in element order.
std::vector<unsigned char> Elements(const ArrayNT<unsigned char>& mask) {
  // The copy runs straight through memory from the origin, so it suits only an array whose
  // elements lie one after another. With a smaller region of interest it would pick up elements
  // outside the region.
  const unsigned char* p = mask.GetOriginPtr();
  return std::vector<unsigned char>(p, p + mask.GetNumRoiEl());
}

// The markers of a mask: below it (the mask lowered by a step, saturating), sparse seeds at the
// mask's value on the lowest value elsewhere, and an independent random array (partly above it).
template <typename T>
std::vector<std::vector<T>> MarkersFor(const std::vector<T>& mask, std::mt19937& rng) {
  const T low = imageops::DilationIdentity<T>();
  // An eighth of the largest value for integer types, such as 31 for unsigned char and 15 for
  // signed char; floating-point types step by 10, which leaves an infinity as it is.
  const T step = std::numeric_limits<T>::is_integer
                     ? static_cast<T>(std::numeric_limits<T>::max() / 8)
                     : static_cast<T>(10);
  std::vector<T> below(mask.size()), seeds(mask.size(), low);
  for (std::size_t i = 0; i < mask.size(); ++i) {
    // The test comes before the subtraction so that an integer cannot wrap. For signed char the
    // bound is -128 + 15 = -113: a mask of -120 gives -128, while -100 gives -115.
    const bool saturates = std::numeric_limits<T>::is_integer &&
                           mask[i] < static_cast<T>(std::numeric_limits<T>::lowest() + step);
    below[i] = saturates ? std::numeric_limits<T>::lowest() : static_cast<T>(mask[i] - step);
    // About one element in sixteen becomes a seed. A small array may get none, and its marker then
    // holds `low` throughout.
    if (rng() % 16 == 0) seeds[i] = mask[i];
  }
  return {below, seeds, testdata::Random<T>(mask.size(), rng)};
}

template <typename T>
class ReconstructionTyped : public ::testing::Test {};
using ElementTypes = testdata::ImageTypes;
TYPED_TEST_SUITE(ReconstructionTyped, ElementTypes);

TYPED_TEST(ReconstructionTyped, MatchesReferenceOnEveryShapeAndConnectivity) {
  using T = TypeParam;
  // The fixed seed gives each element type the same data on every run. One generator feeds masks
  // and markers alike, so a shape added in the middle changes the data of those after it.
  std::mt19937 rng(11);
  const std::vector<Extents> shapes = {{23},      {1},       {2},          {19, 1},     {1, 23},
                                       {2, 2},    {2, 3},    {14, 11},     {9, 8, 7},   {2, 1, 3},
                                       {1, 4, 3}, {3, 2, 2}, {5, 6, 4, 3}, {2, 1, 3, 2}};
  for (const Extents& shape : shapes) {
    const int nd = static_cast<int>(shape.size());
    std::vector<T> mask =
        testdata::Random<T>(static_cast<std::size_t>(reference::Count(shape)), rng);
    std::vector<std::vector<T>> markers = MarkersFor(mask, rng);
    // The mask may have fewer dimensions than the array: number 4 on a 3-D shape gives a 3 x 3
    // mask that joins elements within a plane only. The reference is therefore passed
    // conn.GetDimsNum(), not nd.
    for (int number : {0, 4, 8, 6, 18, 26}) {
      const ArrayNT<unsigned char> conn = imageops::ConnectivityMask(number, nd);
      const std::vector<unsigned char> members = Elements(conn);
      for (std::size_t m = 0; m < markers.size(); ++m) {
        SCOPED_TRACE("marker " + std::to_string(m) + ", connectivity " + std::to_string(number) +
                     " on " + Text(shape));
        // A new zeroed vector for each call keeps one call's result from standing in for the next
        // one's. `result` only views it, so the comparison reads `out`.
        std::vector<T> out(mask.size());
        ArrayNT<T> result = View(out, shape);
        imageops::Reconstruct(View(markers[m], shape), View(mask, shape), conn, result);
        EXPECT_TRUE(SameValues(
            out, reference::Reconstruct(markers[m], mask, shape, members, conn.GetDimsNum())));
      }
    }
  }
}

// Extremes: constant arrays at either end of the type, a marker at the maximum over a mask at the
// minimum, one seed at the maximum under a mask at the maximum.
TYPED_TEST(ReconstructionTyped, HandlesClassExtremes) {
  using T = TypeParam;
  const T lo = imageops::DilationIdentity<T>(), hi = imageops::ErosionIdentity<T>();
  const Extents shape{6, 5, 3};
  const std::size_t n = 90;
  std::vector<T> low(n, lo), high(n, hi), seed(n, lo), out(n);
  // Element 37 of 6 x 5 x 3 is (1, 1, 1), as 1 + 1 * 6 + 1 * 30 = 37. From there the maximum must
  // spread through face neighbours to all 90 elements.
  seed[37] = hi;
  const ArrayNT<unsigned char> conn = imageops::ConnectivityMask(6, 3);
  // The four calls share one output, so each must write every element: the third has to turn the
  // maxima left by the second back into minima.
  ArrayNT<T> result = View(out, shape);
  imageops::Reconstruct(View(low, shape), View(low, shape), conn, result);
  EXPECT_TRUE(SameValues(out, low));
  imageops::Reconstruct(View(high, shape), View(high, shape), conn, result);
  EXPECT_TRUE(SameValues(out, high));
  imageops::Reconstruct(View(high, shape), View(low, shape), conn, result);
  EXPECT_TRUE(SameValues(out, low));
  imageops::Reconstruct(View(seed, shape), View(high, shape), conn, result);
  EXPECT_TRUE(SameValues(out, high));
}

// Long propagation: a serpentine corridor, along dimension 0 and along dimension 1, in 2-D and
// through the planes of a volume, from one seed at its start.
TEST(Reconstruction, FollowsLongCorridors) {
  // An odd number of columns makes the last one, 22, a full column of the corridor. Full columns
  // lie two apart, so the walls between them hold for 8 neighbours as well as for 4.
  const int rows = 24, cols = 23;
  std::vector<double> s(static_cast<std::size_t>(rows * cols), 0.0);
  for (int j = 0; j < cols; j += 2)
    for (int i = 0; i < rows; ++i) s[static_cast<std::size_t>(i + j * rows)] = 1;
  // Each odd column is a wall with one opening, at the bottom and the top in turn: column 1 opens
  // at row 23, column 3 at row 0. The way therefore runs down column 0, up column 2 and so on.
  for (int j = 1; j < cols; j += 2)
    s[static_cast<std::size_t>((j / 2 % 2 == 0 ? rows - 1 : 0) + j * rows)] = 1;
  std::vector<double> t(s.size());  // the transpose: the corridor along dimension 1
  for (int i = 0; i < rows; ++i)
    for (int j = 0; j < cols; ++j)
      t[static_cast<std::size_t>(j + i * cols)] = s[static_cast<std::size_t>(i + j * rows)];
  std::vector<double> v(s.size() * 5, 0.0);  // planes 0, 2, 4 joined at alternate ends
  for (int p = 0; p < 5; p += 2)
    std::copy(s.begin(), s.end(), v.begin() + static_cast<std::ptrdiff_t>(p) * rows * cols);
  // Plane 1 opens only at (0, 22), where the corridor of plane 0 ends, so plane 2 is walked
  // backwards to (0, 0). The opening of plane 3 lies there and leads into plane 4.
  v[static_cast<std::size_t>(0 + (cols - 1) * rows + 1 * rows * cols)] = 1;
  v[static_cast<std::size_t>(0 + 0 * rows + 3 * rows * cols)] = 1;

  std::mt19937 rng(2);
  struct Case {
    const char* name;
    // Points at s, t or v above, which must outlive the table.
    std::vector<double>* shape;
    Extents extents;
    int connectivity;
  };
  const std::vector<Case> cases = {{"along dimension 0, 4", &s, {rows, cols}, 4},
                                   {"along dimension 0, 8", &s, {rows, cols}, 8},
                                   {"along dimension 1, 4", &t, {cols, rows}, 4},
                                   {"through planes, 6", &v, {rows, cols, 5}, 6},
                                   {"through planes, 26", &v, {rows, cols, 5}, 26}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    std::vector<double> mask(c.shape->size()), marker(c.shape->size(), 0.0), out(c.shape->size());
    // Corridor elements get heights from 50 to 100 and walls stay 0. What arrives is limited by
    // the lowest height on the way: along a single path, heights 80, 60, 90 from the seed give 80,
    // 60, 60.
    for (std::size_t i = 0; i < mask.size(); ++i) mask[i] = (*c.shape)[i] * (50 + rng() % 51);
    // The seed lies above any mask height, so it is cut to mask[0] before it spreads.
    marker[0] = 120;
    const ArrayNT<unsigned char> conn =
        imageops::ConnectivityMask(c.connectivity, static_cast<int>(c.extents.size()));
    ArrayNT<double> result = View(out, c.extents);
    imageops::Reconstruct(View(marker, c.extents), View(mask, c.extents), conn, result);
    EXPECT_TRUE(SameValues(
        out, reference::Reconstruct(marker, mask, c.extents, Elements(conn), conn.GetDimsNum())));
    // The last element is in the corridor in each case, so its mask is at least 50. A zero there
    // means that the seed did not arrive, whatever the reference says.
    EXPECT_EQ(out.back() > 0, mask.back() > 0) << "the corridor's far end";
  }
}

TEST(Reconstruction, ConnectivityMaskTable) {
  struct Case {
    int number, dims;
    int maskDims, members;
  };
  // Members include the centre, so connectivity 4 counts 5, and 18 counts 27 less the 8 corners.
  // Number 0 takes the full mask, 3 to the power of the dimensions: 81 for four. The other numbers
  // drop to what the dimensions can hold (6 in 2-D is 5 members) and do not grow past their own 2
  // or 3.
  const Case cases[] = {
      {4, 2, 2, 5},  {8, 2, 2, 9}, {6, 3, 3, 7},  {18, 3, 3, 19}, {26, 3, 3, 27},
      {0, 1, 1, 3},  {0, 2, 2, 9}, {0, 4, 4, 81}, {6, 2, 2, 5},   {18, 2, 2, 9},
      {26, 2, 2, 9}, {4, 1, 1, 3}, {8, 1, 1, 3},  {4, 3, 2, 5},   {26, 5, 3, 27},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE("connectivity " + std::to_string(c.number) + " for " + std::to_string(c.dims) +
                 " dimensions");
    const ArrayNT<unsigned char> mask = imageops::ConnectivityMask(c.number, c.dims);
    // A fatal check, because the loop below asks for the extents of maskDims dimensions.
    ASSERT_EQ(mask.GetDimsNum(), c.maskDims);
    int members = 0;
    for (int d = 0; d < c.maskDims; ++d) EXPECT_EQ(mask.GetDim(d), 3);
    // Adding the bytes counts the members only if each is stored as exactly 1, so this checks the
    // stored values too.
    for (unsigned char m : Elements(mask)) members += m;
    EXPECT_EQ(members, c.members);
    EXPECT_EQ(Elements(mask)[static_cast<std::size_t>(mask.GetNumRoiEl() / 2)], 1) << "centre";
  }
  // An unknown number, a negative one, no dimensions, and a full mask of 3^20 = 3486784401
  // elements, more than a 32-bit int can count.
  for (auto [number, dims] : {std::pair{5, 2}, {-1, 3}, {4, 0}, {0, 20}}) {
    SCOPED_TRACE("connectivity " + std::to_string(number) + " for " + std::to_string(dims));
    EXPECT_THROW(imageops::ConnectivityMask(number, dims), Exception);
  }
}

TEST(Reconstruction, RefusesMismatches) {
  std::vector<float> a(12, 1), b(12, 2), c(12), d(24);
  // `lopsided` lacks element 2 but has its opposite through the centre, element 6 (opposites add
  // up to 8), so size and centre are right and only the symmetry fails.
  std::vector<unsigned char> conn3x2(6, 1), lopsided{1, 1, 0, 1, 1, 1, 1, 1, 1}, conn3d(27, 1);
  const ArrayNT<unsigned char> conn = imageops::ConnectivityMask(8, 2);
  ArrayNT<float> result = View(c, {4, 3});
  // Holds 12 elements like the marker, so a comparison of element counts alone would let it
  // through.
  ArrayNT<float> wrong = View(d, {3, 4});
  ArrayNT<float> inMarker = View(a, {4, 3});
  ArrayNT<float> withRoi = View(d, {4, 3});
  CVector2<int> starts(2), sizes(2);
  starts[0] = 0;
  starts[1] = 1;
  sizes[0] = 4;
  sizes[1] = 2;
  // The region covers columns 1 and 2 of an array whose full extents match the marker's.
  withRoi.SetRoi(starts, sizes);
  const ArrayNT<float> marker = View(a, {4, 3}), mask = View(b, {4, 3});
  struct Case {
    const char* name;
    std::function<void()> call;
    const char* text;
  };
  // The calls are wrapped in lambdas so that they run, and throw, inside the try block below. They
  // capture the locals by reference.
  const std::vector<Case> cases = {
      {"other extents", [&] { imageops::Reconstruct(marker, mask, conn, wrong); },
       "Reconstruct: marker, mask and result extents differ"},
      {"connectivity of more dimensions",
       [&] {
         imageops::Reconstruct(marker, mask, View(conn3d, {3, 3, 3}), result);
       },
       "Reconstruct: the connectivity has more dimensions than the arrays"},
      {"connectivity 3 x 2",
       [&] {
         imageops::Reconstruct(marker, mask, View(conn3x2, {3, 2}), result);
       },
       "Reconstruct: the connectivity must be a whole 3 x 3 (x 3 ...) mask, symmetric about its "
       "centre"},
      {"asymmetric connectivity",
       [&] {
         imageops::Reconstruct(marker, mask, View(lopsided, {3, 3}), result);
       },
       "Reconstruct: the connectivity must be a whole 3 x 3 (x 3 ...) mask, symmetric about its "
       "centre"},
      {"result with a ROI", [&] { imageops::Reconstruct(marker, mask, conn, withRoi); },
       "Reconstruct: marker, mask and result must be whole arrays (no region of interest)"},
      {"result in the marker's memory",
       [&] { imageops::Reconstruct(marker, mask, conn, inMarker); },
       "Reconstruct: the result shares memory with the marker or the mask"},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.name);
    try {
      c.call();
      ADD_FAILURE() << "no exception";
    } catch (const Exception& e) {
      // The whole text is compared, so a refusal for another reason than the one under test fails
      // too. The exception puts "Error Message: " before the text in the table.
      EXPECT_EQ(e.GetErrMessage(), std::string("Error Message: ") + c.text);
      EXPECT_EQ(e.GetErrCode(), 0);
    }
  }
}

}  // namespace
