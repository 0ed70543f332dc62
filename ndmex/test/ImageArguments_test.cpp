// The readers of image arguments: ArrayView shares the host's memory, ReadNeighbourhood fits a
// neighbourhood of any class to an image (centre slice beyond the image's dimensions, crop to the
// members within reach, the centre kept at (size - 1) / 2) and refuses values other than 0 and 1,
// ReadHeights keeps the same window of a neighbourhood's heights, ReadStructuringElement takes an
// array as it is and names the class of what it refuses, ReadDims reads a dimension vector of any
// class and refuses what is not one.

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <vector>

#include <ndmex/ImageArguments.h>

#include "HostFixture.h"

namespace {

using ndmex_test::Ext;
using ndmex_test::Host;
using ndmex_test::Numeric;
using ndmex_test::Owned;
using ndmex_test::Reported;

class ImageArguments : public Host {};

// The elements of a packed mask, in order.
std::vector<int> Elements(const ArrayNT<unsigned char>& mask) {
  std::vector<int> out;
  for (int i = 0; i < mask.GetNumRoiEl(); ++i) out.push_back(mask.GetOriginPtr()[i]);
  return out;
}

std::vector<int> Dims(const ArrayN& a) {
  std::vector<int> out;
  for (int d = 0; d < a.GetDimsNum(); ++d) out.push_back(a.GetDim(d));
  return out;
}

TEST_F(ImageArguments, ArrayViewSharesTheHostsMemory) {
  Owned a(Numeric({3, 4, 2}, ndmex::kInt16));
  const ArrayNT<short> view = ndmex::ArrayView<short>(a.array, "A");
  EXPECT_EQ(static_cast<void*>(view.GetOriginPtr()), _mx2nd_GetPr(a.array));
  EXPECT_EQ(Dims(view), (std::vector<int>{3, 4, 2}));
  EXPECT_EQ(Reported([&] { ndmex::ArrayView<float>(a.array, "A"); }),
            "elements of class int16 read as single");
}

// Element k of the neighbourhood holds (k + 1) % 3 != 0 as a value of its class: members and
// gaps in a pattern whose every crop is told apart. The table gives the mask expected.
TEST_F(ImageArguments, ReadNeighbourhoodFitsTheImage) {
  struct Case {
    const char* name;
    std::vector<mwSize> nhood;
    std::vector<int> image;
    std::vector<int> dims;
    std::vector<int> mask;
  };
  const std::vector<Case> cases = {
      {"fits as it is", {3, 2}, {5, 5}, {3, 2}, {1, 1, 0, 1, 1, 0}},
      // 1 x 5 on a 1 x 2 image: offsets -2 .. 2, only -1 .. 1 reach inside; centre stays 1.
      {"cropped to reach", {1, 5}, {1, 2}, {1, 3}, {1, 0, 1}},
      // 4 x 1 (centre 1, offsets -1 .. 2) on a 2 x 3 image: -1 .. 1 reach.
      {"even size cropped", {4, 1}, {2, 3}, {3, 1}, {1, 1, 0}},
      // 2 x 2 x 3 on a 2-D image: the centre slice (index 1) of dimension 2.
      {"centre slice", {2, 2, 3}, {4, 4}, {2, 2}, {1, 0, 1, 1}},
      // 2 x 1 on a 3-D image: a third dimension of extent 1.
      {"fewer dimensions", {2, 1}, {3, 3, 3}, {2, 1, 1}, {1, 1}},
      {"empty neighbourhood", {0, 3}, {4, 4}, {0, 0}, {}},
      {"empty image", {3, 3}, {0, 4}, {0, 0}, {}},
  };
  const int classes[] = {ndmex::kLogical, ndmex::kDouble, ndmex::kSingle, ndmex::kInt8,
                         ndmex::kUInt64};
  for (const Case& c : cases) {
    for (int classId : classes) {
      SCOPED_TRACE(std::string(c.name) + ", class " + ndmex::ClassName(classId));
      Owned nhood(_mx2nd_CreateNumericArray(c.nhood.size(), c.nhood.data(), classId, false));
      const int n = ndmex::NumElements(nhood.array, "NHOOD");
      ndmex::WithElementType(classId, "NHOOD", [&](auto zero) {
        using T = decltype(zero);
        for (int k = 0; k < n; ++k)
          ndmex::Data<T>(nhood.array)[k] = static_cast<T>((k + 1) % 3 != 0);
      });
      CVector2<int> image(static_cast<int>(c.image.size()));
      for (std::size_t d = 0; d < c.image.size(); ++d) image[static_cast<int>(d)] = c.image[d];
      const ArrayNT<unsigned char> mask = ndmex::ReadNeighbourhood(nhood.array, "NHOOD", image);
      if (c.mask.empty()) {
        EXPECT_EQ(mask.GetNumRoiEl(), 0);
      } else {
        EXPECT_EQ(Dims(mask), c.dims);
        EXPECT_EQ(Elements(mask), c.mask);
      }
    }
    // Heights of the neighbourhood's size, element k holding k, keep the same window: read back
    // through the pattern they give the same mask.
    Owned heights(_mx2nd_CreateNumericArray(c.nhood.size(), c.nhood.data(), ndmex::kDouble, false));
    const int n = ndmex::NumElements(heights.array, "SE");
    for (int k = 0; k < n; ++k) ndmex::Data<double>(heights.array)[k] = k;
    CVector2<int> image(static_cast<int>(c.image.size()));
    for (std::size_t d = 0; d < c.image.size(); ++d) image[static_cast<int>(d)] = c.image[d];
    const ArrayNT<double> fitted = ndmex::ReadHeights(heights.array, "SE", image);
    std::vector<int> pattern;
    for (int i = 0; i < fitted.GetNumRoiEl(); ++i)
      pattern.push_back((static_cast<int>(fitted.GetOriginPtr()[i]) + 1) % 3 != 0);
    EXPECT_EQ(pattern, c.mask) << c.name;
    if (!c.mask.empty()) {
      EXPECT_EQ(Dims(fitted), c.dims) << c.name;
    }
  }
}

// A numeric or logical SE is one flat part, the argument itself, read without a host call;
// anything but a strel object is refused with the host's name of its class.
TEST_F(ImageArguments, ReadStructuringElement) {
  Owned nhood(Numeric({3, 3}, ndmex::kLogical));
  const std::vector<ndmex::StructuringPart> parts =
      ndmex::ReadStructuringElement(nhood.array, "SE", true);
  ASSERT_EQ(parts.size(), 1u);
  EXPECT_EQ(parts[0].nhood, nhood.array);
  EXPECT_EQ(parts[0].heights, nullptr);

  const char* field = "nhood";
  const mwSize one[2] = {1, 1};
  Owned record(_mx2nd_CreateStructArray(2, one, 1, &field));
  Owned cells(_mx2nd_CreateCellArray(2, one));
  Owned complex(Numeric({3, 3}, ndmex::kDouble, true));
  const std::string text =
      "SE must be a strel object or a real non-sparse array of class logical, double, single, "
      "int8, uint8, int16, uint16, int32, uint32, int64 or uint64 (got ";
  EXPECT_EQ(Reported([&] { ndmex::ReadStructuringElement(record.array, "SE", false); }),
            text + "struct)");
  EXPECT_EQ(Reported([&] { ndmex::ReadStructuringElement(cells.array, "SE", false); }),
            text + "cell)");
  EXPECT_EQ(Reported([&] { ndmex::ReadStructuringElement(complex.array, "SE", false); }),
            text + "complex double)");
}

TEST_F(ImageArguments, ReadNeighbourhoodRefusesOtherValues) {
  const double values[] = {2, -1, 0.5, std::nan(""), std::numeric_limits<double>::infinity()};
  for (double v : values) {
    SCOPED_TRACE(v);
    Owned nhood(Numeric({2, 2}, ndmex::kDouble));
    ndmex::Data<double>(nhood.array)[3] = v;
    EXPECT_EQ(Reported([&] {
                ndmex::ReadNeighbourhood(nhood.array, "NHOOD", Ext({3, 3}));
              }),
              "NHOOD must contain only 0s and 1s");
  }
  Owned wide(Numeric({1, 3}, ndmex::kInt32));
  ndmex::Data<std::int32_t>(wide.array)[0] = 256;  // 0 once cut to a byte
  EXPECT_EQ(Reported([&] {
              ndmex::ReadNeighbourhood(wide.array, "SE", Ext({3, 3}));
            }),
            "SE must contain only 0s and 1s");
}

TEST_F(ImageArguments, ReadDims) {
  Owned row(Numeric({1, 3}, ndmex::kUInt16));
  std::uint16_t* r = ndmex::Data<std::uint16_t>(row.array);
  r[0] = 3, r[1] = 0, r[2] = 5;
  EXPECT_EQ(ndmex::ReadDims(row.array), (std::vector<std::int64_t>{3, 0, 5}));
  Owned column(Numeric({2, 1}, ndmex::kDouble));
  ndmex::Data<double>(column.array)[0] = 4e18;
  ndmex::Data<double>(column.array)[1] = 7;
  EXPECT_EQ(ndmex::ReadDims(column.array), (std::vector<std::int64_t>{4000000000000000000, 7}));

  const std::string values = "dimension vector DIMS must contain integers from 0 to 4.6e18";
  for (double v : {-1.0, 2.5, std::nan(""), 5e18}) {
    Owned bad(Numeric({1, 2}, ndmex::kDouble));
    ndmex::Data<double>(bad.array)[0] = 2;
    ndmex::Data<double>(bad.array)[1] = v;
    EXPECT_EQ(Reported([&] { ndmex::ReadDims(bad.array); }), values) << v;
  }
  Owned matrix(Numeric({2, 2}, ndmex::kDouble));
  Owned empty(Numeric({1, 0}, ndmex::kDouble));
  Owned logical(Numeric({1, 2}, ndmex::kLogical));
  Owned complex(Numeric({1, 2}, ndmex::kDouble, true));
  const std::string vector = "dimension vector DIMS must be a real vector of non-negative integers";
  for (const Owned* bad : {&matrix, &logical, &complex})
    EXPECT_EQ(Reported([&] { ndmex::ReadDims(bad->array); }), vector);
  EXPECT_EQ(Reported([&] { ndmex::ReadDims(empty.array); }),
            "dimension vector DIMS must not be empty");
}

}  // namespace
