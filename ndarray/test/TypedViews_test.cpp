/*
 * Checks that typed arrays and vectors report the element type of their template argument and hand
 * out pointers that follow the ROI. Compile-time assertions pin the mapping from C++ type to data
 * type tag, and the tests then compare pointers and values with offsets worked out for small
 * shapes. Where ownership matters, a live block count taken before an inner scope must hold again
 * once the views in it are destroyed.
 */
#include <gtest/gtest.h>

#include <type_traits>
#include <vector>

#include "TestSupport.h"

using namespace ndarray_test;

static_assert(IppDataTypeOf<unsigned char>::value == ipp8u, "");
static_assert(IppDataTypeOf<signed char>::value == ipp8s, "");
static_assert(IppDataTypeOf<unsigned short>::value == ipp16u, "");
static_assert(IppDataTypeOf<short>::value == ipp16s, "");
static_assert(IppDataTypeOf<unsigned int>::value == ipp32u, "");
static_assert(IppDataTypeOf<int>::value == ipp32s, "");
static_assert(IppDataTypeOf<float>::value == ipp32f, "");
static_assert(IppDataTypeOf<Ipp64u>::value == ipp64u, "");
static_assert(IppDataTypeOf<Ipp64s>::value == ipp64s, "");
static_assert(IppDataTypeOf<double>::value == ipp64f, "");
static_assert(IppDataTypeOf<Ipp16sc>::value == ipp16sc, "");
static_assert(IppDataTypeOf<Ipp32sc>::value == ipp32sc, "");
static_assert(IppDataTypeOf<Ipp32fc>::value == ipp32fc, "");
static_assert(IppDataTypeOf<Ipp64fc>::value == ipp64fc, "");
static_assert(std::is_base_of<ArrayN, Array2dT<int>>::value, "");

namespace {
// Index 5 is the last of the 3 x 2 elements and index 3 the last of the vector's 4, so the writes
// reach the far end of both.
template <typename T>
void ExpectTypedArray() {
  ArrayNT<T> a(Vec({3, 2}));
  EXPECT_EQ(a.GetDataType(), IppDataTypeOf<T>::value);
  EXPECT_EQ(a.GetPixelSize(), static_cast<int>(sizeof(T)));
  a.GetDataPtr()[5] = T{};
  VectorNT<T> v(4);
  EXPECT_EQ(v.GetDataType(), IppDataTypeOf<T>::value);
  EXPECT_EQ(v.GetLength(), 4);
  v[3] = T{};
}
}  // namespace

TEST(TypedViews, ElementTypeFollowsTheTemplateArgument) {
  ExpectTypedArray<unsigned char>();
  ExpectTypedArray<short>();
  ExpectTypedArray<int>();
  ExpectTypedArray<float>();
  ExpectTypedArray<Ipp64u>();
  ExpectTypedArray<double>();
  ExpectTypedArray<Ipp32fc>();
  ExpectTypedArray<Ipp64fc>();
}

TEST(TypedViews, VectorElementAccess) {
  VectorNT<int> v(5);
  for (int i = 0; i < v.GetLength(); ++i) v[i] = i * i;
  EXPECT_EQ(v.GetData()[4], 16);
  EXPECT_EQ(v.GetChannelType(), C1);
  VectorNT<int> shared(v);
  EXPECT_EQ(&shared[2], &v[2]);
  VectorNT<double> empty;
  EXPECT_EQ(empty.GetData(), nullptr);
}

TEST(TypedViews, PointersFollowTheRoi) {
  ArrayNT<short> a(Size2d<int>{6, 4});
  a.SetRoi(Roi2d<int>{2, 1, 3, 2});
  // The offset is in elements, not bytes: row 1 of a 6-wide array plus column 2 gives 1 * 6 + 2 =
  // 8.
  EXPECT_EQ(a.GetDataPtr() - a.GetOriginPtr(), 2 + 6);
  // Starts given as a vector count from the current ROI, so (1, 1) on top of (2, 1) lands at
  // column 3, row 2: 2 * 6 + 3 = 15.
  a.SetRoi(Vec({1, 1}), Vec({1, 1}));
  EXPECT_EQ(a.GetDataPtr() - a.GetOriginPtr(), 3 + 12);
}

TEST(TypedViews, WrapViewsCallerMemory) {
  std::vector<int> memory(12);
  for (int i = 0; i < 12; ++i) memory[i] = i;
  const long long live = LiveBlocks();
  {
    ArrayNT<int> a(Vec({1}));
    a.Wrap(memory.data(), Vec({4, 3}));
    EXPECT_EQ(a.GetOriginPtr(), memory.data());
    EXPECT_EQ(a.GetNumEl(), 12);
    a.SetRoi(Vec({1, 2}), Vec({2, 1}));
    // Column 1 of row 2 in rows of 4 is element 9, and the memory holds its own indexes.
    EXPECT_EQ(*a.GetDataPtr(), 9);

    ArrayNT<int> image(Vec({1}));
    image.Wrap(memory.data(), Size2d<int>{3, 4});
    // The row step is in bytes: 3 ints of 4 bytes.
    EXPECT_EQ(image.GetRowStep(), 12);
    ArrayNT<int> copy(image);
    EXPECT_EQ(copy.GetDataPtr(), memory.data());
  }
  // Only the arrays' own blocks came and went; the caller's memory was never given back.
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(TypedViews, TableAccessFillAndReset) {
  const long long live = LiveBlocks();
  {
    Array2dT<int> t;
    EXPECT_EQ(t.GetWidth(), 0);
    EXPECT_EQ(t.GetHeight(), 0);
    EXPECT_EQ(t.GetNumEl(), 0);
    t.Fill(1);  // nothing to fill

    t.Init(ipp32s, Size2d<int>{4, 3});
    t.Fill(0);
    t(2, 3) = 7;
    EXPECT_EQ(t.GetOriginPtr()[2 * 4 + 3], 7);

    // Fill covers the ROI only, row by row.
    t.SetRoi(Roi2d<int>{1, 1, 2, 2});
    t.Fill(5);
    // The 2 x 2 ROI at (1, 1) covers elements 5, 6, 9 and 10; the 7 at element 11 must survive.
    const int expected[12] = {0, 0, 0, 0, 0, 5, 5, 0, 0, 5, 5, 7};
    for (int i = 0; i < 12; ++i) EXPECT_EQ(t.GetOriginPtr()[i], expected[i]) << i;
    // Subscripts count from the ROI corner, so t(1, 1) is element 10 and t(0, 0) is element 5.
    EXPECT_EQ(t(1, 1), 5);
    EXPECT_EQ(&t(0, 0), t.GetOriginPtr() + 5);

    // Interleaved rows: every channel of each ROI pixel.
    Array2dT<unsigned char> rgb;
    rgb.Init(ipp8u, Size2d<int>{2, 2}, C3);
    rgb.Fill(9);
    for (int i = 0; i < 12; ++i) EXPECT_EQ(rgb.GetOriginPtr()[i], 9) << i;
    // A row is 2 pixels of 3 channels, so (1, 1) is 6 + 1 = 7, the second channel of a pixel
    // rather than the second pixel.
    EXPECT_EQ(&rgb(1, 1), rgb.GetOriginPtr() + 7);  // column steps by one element

    t.Reset();
    EXPECT_EQ(t.GetNumEl(), 0);
    EXPECT_EQ(t.GetDataPtr(), nullptr);
    EXPECT_EQ(LiveBlocks(), live + 4 + 5);  // t's vectors, rgb's elements and vectors
  }
  EXPECT_EQ(LiveBlocks(), live);
}

TEST(TypedViews, ArrayAssignmentThroughTheTypedView) {
  ArrayNT<float> a(Vec({3, 3}));
  ArrayNT<float> b(Vec({1}));
  b = a;
  EXPECT_EQ(b.GetDataPtr(), a.GetDataPtr());
  ArrayNT<float> clone(Vec({1}));
  clone.CloneFrom(a);
  EXPECT_NE(clone.GetDataPtr(), a.GetDataPtr());
  EXPECT_EQ(clone.GetNumEl(), 9);
}
