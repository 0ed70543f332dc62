/*
 * Fills guarded buffers through the ippsSet functions, compares each element's bytes with the
 * value, then confirms that the surrounding guard bytes are untouched. One template covers short
 * lengths at several alignments, another fills of about 5 MiB. The remaining tests cover bit-exact
 * floating-point storage and the statuses for null pointers and for negative or zero lengths.
 */
#include <ipprt/ipprt.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <climits>
#include <cmath>
#include <cstring>
#include <string>

namespace {

using ipprt_test::DistinctBytes;
using ipprt_test::GuardedBuffer;

// Counted in elements, so 17 means 17 bytes for Ipp8u but 272 for Ipp64fc. At length 0 the region
// is empty and the guard check covers the whole buffer.
const int kLengths[] = {0, 1, 2, 3, 7, 15, 16, 17, 63, 64, 65, 127, 128, 129, 1000, 100003};

// Fills at several distances from a 64-byte boundary: whole elements (0, 1 and 3 elements) and,
// for wide types, a distance that is not a multiple of the element size.
template <class T>
void CheckFill(IppStatus (*set)(T, T*, int), const char* name, const T& value) {
  // For Ipp64fc these are 0, 16, 48 and 8; for Ipp8u, which has no half element, 0, 1, 3 and 5.
  const std::size_t kOffsets[] = {0, sizeof(T), 3 * sizeof(T), sizeof(T) > 1 ? sizeof(T) / 2 : 5};
  for (int len : kLengths) {
    for (std::size_t offset : kOffsets) {
      SCOPED_TRACE(std::string(name) + " len " + std::to_string(len) + " offset " +
                   std::to_string(offset));
      GuardedBuffer dst(static_cast<std::size_t>(len) * sizeof(T), offset % 64);
      ASSERT_EQ(set(value, dst.as<T>(), len), ippStsNoErr);
      for (int i = 0; i < len; ++i) {
        // Bytes are compared because the all-0xFF value is a NaN in the float types, unequal to
        // itself, and because a half-element offset leaves the elements misaligned for T.
        ASSERT_EQ(std::memcmp(dst.begin() + static_cast<std::size_t>(i) * sizeof(T), &value,
                              sizeof(T)),
                  0)
            << "element " << i;
      }
      EXPECT_TRUE(dst.GuardsIntact());
    }
  }
}

// Each entry with a value of distinct bytes (the pattern path) and with uniform bytes.
template <class T>
void CheckFillValues(IppStatus (*set)(T, T*, int), const char* name) {
  CheckFill(set, name, DistinctBytes<T>(0x11));
  T zero;
  std::memset(&zero, 0, sizeof(T));
  CheckFill(set, name, zero);
  T ones;
  std::memset(&ones, 0xFF, sizeof(T));
  CheckFill(set, name, ones);
}

TEST(IppsSet, FillsEveryWidthExactlyWithinTheDestination) {
  CheckFillValues(ippsSet_8u, "ippsSet_8u");
  CheckFillValues(ippsSet_16s, "ippsSet_16s");
  CheckFillValues(ippsSet_32s, "ippsSet_32s");
  CheckFillValues(ippsSet_32f, "ippsSet_32f");
  CheckFillValues(ippsSet_64s, "ippsSet_64s");
  CheckFillValues(ippsSet_64f, "ippsSet_64f");
  CheckFillValues(ippsSet_16sc, "ippsSet_16sc");
  CheckFillValues(ippsSet_32sc, "ippsSet_32sc");
  CheckFillValues(ippsSet_32fc, "ippsSet_32fc");
  CheckFillValues(ippsSet_64fc, "ippsSet_64fc");
}

TEST(IppsSet, FloatValuesAreStoredBitForBit) {
  // The quiet bit (bit 22) is clear, and some floating-point operations set it, so the bits are
  // put in and compared as raw memory.
  const Ipp32u nanBits = 0x7fa00001u;  // signalling NaN with a payload
  Ipp32f nan;
  std::memcpy(&nan, &nanBits, sizeof(nan));
  Ipp32f dst[5];
  ASSERT_EQ(ippsSet_32f(nan, dst, 5), ippStsNoErr);
  for (const Ipp32f& f : dst) {
    EXPECT_EQ(std::memcmp(&f, &nanBits, sizeof(f)), 0);
  }
  const Ipp64fc negativeZeros{-0.0, -0.0};
  Ipp64fc dst64[3];
  ASSERT_EQ(ippsSet_64fc(negativeZeros, dst64, 3), ippStsNoErr);
  for (const Ipp64fc& c : dst64) {
    // -0.0 equals 0.0, so a plain comparison would miss a lost sign.
    EXPECT_TRUE(std::signbit(c.re) && std::signbit(c.im));
  }
}

TEST(IppsSet, RefusesNullDestinationAndNegativeLength) {
  Ipp16s dst[2] = {5, 6};
  EXPECT_EQ(ippsSet_16s(1, nullptr, 2), ippStsNullPtrErr);
  EXPECT_EQ(ippsSet_16s(1, nullptr, 0), ippStsNullPtrErr);
  // With both arguments wrong, the null pointer is reported ahead of the length.
  EXPECT_EQ(ippsSet_16s(1, nullptr, -1), ippStsNullPtrErr);
  EXPECT_EQ(ippsSet_16s(1, dst, -1), ippStsSizeErr);
  EXPECT_EQ(ippsSet_16s(1, dst, INT_MIN), ippStsSizeErr);
  EXPECT_EQ(ippsSet_16s(1, dst, 0), ippStsNoErr);
  EXPECT_EQ(dst[0], 5);
  EXPECT_EQ(dst[1], 6);
  EXPECT_EQ(ippsSet_64fc(Ipp64fc{1, 2}, nullptr, 3), ippStsNullPtrErr);
  EXPECT_EQ(ippsSet_8u(1, reinterpret_cast<Ipp8u*>(dst), -5), ippStsSizeErr);
}

}  // namespace

namespace {

// Fills beyond the caches take another path (stores that bypass them); its head, body and tail
// must land as exactly as those of short fills, at every phase of the value.
template <class T>
void CheckLargeFill(IppStatus (*set)(T, T*, int), const char* name) {
  const T value = ipprt_test::DistinctBytes<T>(0x21);
  // 5 MiB plus three elements: 2621443 for Ipp16s, 327683 for Ipp64fc. The extra three keep the
  // byte count off a multiple of 64.
  const int len = static_cast<int>((std::size_t{5} << 20) / sizeof(T)) + 3;
  for (std::size_t offset : {std::size_t{0}, sizeof(T), std::size_t{24} % 64 + sizeof(T) / 2}) {
    SCOPED_TRACE(std::string(name) + " offset " + std::to_string(offset));
    GuardedBuffer dst(static_cast<std::size_t>(len) * sizeof(T), offset % 64);
    ASSERT_EQ(set(value, dst.as<T>(), len), ippStsNoErr);
    // Mismatches are counted, so a bad fill gives one failure showing its extent.
    std::size_t wrong = 0;
    for (int i = 0; i < len; ++i) {
      wrong += std::memcmp(dst.begin() + static_cast<std::size_t>(i) * sizeof(T), &value,
                           sizeof(T)) != 0;
    }
    EXPECT_EQ(wrong, 0u);
    EXPECT_TRUE(dst.GuardsIntact());
  }
}

TEST(IppsSet, FillsLargerThanTheCachesAreExact) {
  CheckLargeFill(ippsSet_16s, "ippsSet_16s");
  CheckLargeFill(ippsSet_32s, "ippsSet_32s");
  CheckLargeFill(ippsSet_64f, "ippsSet_64f");
  CheckLargeFill(ippsSet_64fc, "ippsSet_64fc");
}

}  // namespace
