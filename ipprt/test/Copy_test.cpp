/*
 * Tests the 1-D and 2-D copy entries for exact results, for writes outside the destination and for
 * the status of bad arguments. Sources hold a counting pattern and destinations lie in guarded
 * buffers or are prefilled with the guard byte, so both wrong and surplus writes show up. The 1-D
 * entries share a templated check. The 2-D entries are wrapped in one table, which both 2-D tests
 * walk, so an entry added to the table gets both sets of checks.
 */
#include <ipprt/ipprt.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <algorithm>
#include <climits>
#include <cstring>
#include <string>
#include <vector>

namespace {

using ipprt_test::GuardedBuffer;

// Covers the empty copy, both neighbours of 64, and lengths large enough for bulk moves.
const int kLengths[] = {0, 1, 2, 7, 63, 64, 65, 1000, 100003};

// The bytes run 3, 10, 17 and so on, modulo 256. As 7 is odd, no value repeats within 256 bytes,
// so data shifted by a smaller distance is noticed.
std::vector<unsigned char> CountingBytes(std::size_t n) {
  std::vector<unsigned char> bytes(n);
  for (std::size_t i = 0; i < n; ++i) {
    bytes[i] = static_cast<unsigned char>(i * 7 + 3);
  }
  return bytes;
}

// T is deduced from the entry's signature. A failed ASSERT leaves only this function, so the test
// still goes on to the next entry.
template <class T>
void CheckCopy1d(IppStatus (*copy)(const T*, T*, int), const char* name) {
  for (int len : kLengths) {
    // Each length runs with an offset of zero and of one element, the same for both buffers.
    for (std::size_t offset : {std::size_t{0}, sizeof(T)}) {
      SCOPED_TRACE(std::string(name) + " len " + std::to_string(len) + " offset " +
                   std::to_string(offset));
      const std::size_t bytes = static_cast<std::size_t>(len) * sizeof(T);
      const std::vector<unsigned char> expected = CountingBytes(bytes);
      GuardedBuffer src(bytes, offset);
      std::copy(expected.begin(), expected.end(), src.begin());
      GuardedBuffer dst(bytes, offset);
      ASSERT_EQ(copy(src.as<T>(), dst.as<T>(), len), ippStsNoErr);
      // With zero bytes memcmp is skipped, because data() of an empty vector may be null.
      EXPECT_EQ(bytes == 0 || std::memcmp(dst.begin(), expected.data(), bytes) == 0, true);
      EXPECT_TRUE(dst.GuardsIntact());
    }
  }
}

TEST(IppsCopy, CopiesEveryWidthExactlyWithinTheDestination) {
  CheckCopy1d(ippsCopy_8u, "ippsCopy_8u");
  CheckCopy1d(ippsCopy_16s, "ippsCopy_16s");
  CheckCopy1d(ippsCopy_32s, "ippsCopy_32s");
  CheckCopy1d(ippsCopy_32f, "ippsCopy_32f");
  CheckCopy1d(ippsCopy_64s, "ippsCopy_64s");
  CheckCopy1d(ippsCopy_64f, "ippsCopy_64f");
  CheckCopy1d(ippsCopy_16sc, "ippsCopy_16sc");
  CheckCopy1d(ippsCopy_32sc, "ippsCopy_32sc");
  CheckCopy1d(ippsCopy_32fc, "ippsCopy_32fc");
  CheckCopy1d(ippsCopy_64fc, "ippsCopy_64fc");
}

TEST(IppsCopy, FloatBitPatternsSurviveUnchanged) {
  // A signalling NaN with a payload and a negative zero must not pass through float registers.
  const Ipp32u bits[] = {0x7fa00001u, 0x80000000u, 0xffffffffu};
  Ipp32f src[3], dst[3];
  // The patterns are put in place as bytes, so no floating-point conversion can alter them before
  // the copy under test.
  std::memcpy(src, bits, sizeof(bits));
  ASSERT_EQ(ippsCopy_32f(src, dst, 3), ippStsNoErr);
  // Bytes are compared, not floats: a NaN is unequal even to itself, and -0.0 equals 0.0, so ==
  // would fail on the first and miss a lost sign on the second.
  EXPECT_EQ(std::memcmp(dst, bits, sizeof(bits)), 0);
}

TEST(IppsCopy, OverlappingRangesCopyAsThroughABuffer) {
  Ipp32s data[8] = {0, 1, 2, 3, 4, 5, 6, 7};
  // Elements 0 to 4 move up by two. A plain ascending loop would overwrite element 2 before
  // reading it and give 0, 1, 0, 1, 0, 1, 0, 7.
  ASSERT_EQ(ippsCopy_32s(data, data + 2, 5), ippStsNoErr);
  const Ipp32s forward[8] = {0, 1, 0, 1, 2, 3, 4, 7};
  EXPECT_EQ(std::memcmp(data, forward, sizeof(data)), 0);
  // Starts from the result above: elements 2 to 6, now 0 to 4, move down to the front, while the
  // last three places keep 3, 4, 7.
  ASSERT_EQ(ippsCopy_32s(data + 2, data, 5), ippStsNoErr);
  const Ipp32s backward[8] = {0, 1, 2, 3, 4, 3, 4, 7};
  EXPECT_EQ(std::memcmp(data, backward, sizeof(data)), 0);
}

TEST(IppsCopy, RefusesNullPointersAndNegativeLengths) {
  Ipp64f src[2] = {1.0, 2.0};
  Ipp64f dst[2] = {5.0, 6.0};
  struct {
    const Ipp64f* src;
    Ipp64f* dst;
    int len;
    IppStatus status;
  } const kCases[] = {
      {nullptr, dst, 2, ippStsNullPtrErr}, {src, nullptr, 2, ippStsNullPtrErr},
      {nullptr, nullptr, 0, ippStsNullPtrErr}, {src, dst, -1, ippStsSizeErr},
      {src, dst, INT_MIN, ippStsSizeErr},  {src, dst, 0, ippStsNoErr},
  };
  // The destination must stay 5.0 and 6.0 in each case, including the successful one with length
  // 0.
  for (const auto& c : kCases) {
    EXPECT_EQ(ippsCopy_64f(c.src, c.dst, c.len), c.status) << "len " << c.len;
    EXPECT_EQ(dst[0], 5.0);
    EXPECT_EQ(dst[1], 6.0);
  }
  // With both faults at once, the null pointer is the one reported.
  EXPECT_EQ(ippsCopy_8u(nullptr, nullptr, -1), ippStsNullPtrErr);
  // Each array of two doubles stands in for one complex element; the negative length is refused
  // before either is accessed.
  EXPECT_EQ(ippsCopy_64fc(reinterpret_cast<Ipp64fc*>(src), reinterpret_cast<Ipp64fc*>(dst), -4),
            ippStsSizeErr);
}

// One 2-D copy entry: element size, channels per pixel, and whether the fourth channel is kept.
struct Copy2dCase {
  const char* name;
  // Void pointers give entries of different element types one signature, so they fit in one table.
  IppStatus (*copy)(const void*, int, void*, int, IppiSize);
  int elementBytes;
  int channels;
  bool keepsAlpha;
};

// The lambda captures nothing and therefore converts to the plain function pointer of the table;
// it only restores the typed pointers.
#define IPPRT_CASE_2D(t, T, c, channels, keeps)                                                \
  {"ippiCopy_" #t "_" #c "R",                                                                  \
   [](const void* s, int ss, void* d, int ds, IppiSize r) {                                    \
     return ippiCopy_##t##_##c##R(static_cast<const T*>(s), ss, static_cast<T*>(d), ds, r);    \
   },                                                                                          \
   sizeof(T), channels, keeps}
#define IPPRT_CASE_2D_ALL(t, T)                                                                \
  IPPRT_CASE_2D(t, T, C1, 1, false), IPPRT_CASE_2D(t, T, C3, 3, false),                        \
      IPPRT_CASE_2D(t, T, C4, 4, false), IPPRT_CASE_2D(t, T, AC4, 4, true)
// Three element types with four channel layouts each make twelve cases.
const Copy2dCase kCopy2d[] = {IPPRT_CASE_2D_ALL(8u, Ipp8u), IPPRT_CASE_2D_ALL(16s, Ipp16s),
                              IPPRT_CASE_2D_ALL(32f, Ipp32f)};
#undef IPPRT_CASE_2D_ALL
#undef IPPRT_CASE_2D

TEST(IppiCopy, CopiesTheRegionAndNothingElse) {
  struct Layout {
    int width, height, srcPad, dstPad;  // pads in bytes added to the row's bytes
  };
  // The layouts without padding take the single-move path of the entries that copy all channels.
  // Padding on just one side, as in 5 x 3 with 8/0 or 0/12, must force the row-by-row path.
  const Layout kLayouts[] = {{1, 1, 0, 0},  {5, 3, 0, 0},  {5, 3, 8, 0},
                             {5, 3, 0, 12}, {17, 4, 6, 64}, {33, 2, 0, 0}};
  for (const Copy2dCase& c : kCopy2d) {
    const int pixelBytes = c.elementBytes * c.channels;
    for (const Layout& l : kLayouts) {
      SCOPED_TRACE(std::string(c.name) + " " + std::to_string(l.width) + "x" +
                   std::to_string(l.height) + " pads " + std::to_string(l.srcPad) + "/" +
                   std::to_string(l.dstPad));
      const int rowBytes = l.width * pixelBytes;
      const int srcStep = rowBytes + l.srcPad;
      const int dstStep = rowBytes + l.dstPad;
      // The destination's last row ends at its row bytes, so its step padding is guarded too.
      const std::size_t dstBytes = static_cast<std::size_t>(dstStep) * (l.height - 1) + rowBytes;
      const std::vector<unsigned char> source = CountingBytes(static_cast<std::size_t>(srcStep) * l.height);
      GuardedBuffer dst(dstBytes, 0);
      ASSERT_EQ(c.copy(source.data(), srcStep, dst.begin(), dstStep, IppiSize{l.width, l.height}),
                ippStsNoErr);
      EXPECT_TRUE(dst.GuardsIntact());
      for (int y = 0; y < l.height; ++y) {
        for (int x = 0; x < rowBytes; ++x) {
          // For 16-bit AC4 a pixel has 8 bytes, of which bytes 6 and 7 belong to channel 3 and
          // must still hold the guard byte.
          const bool alpha = c.keepsAlpha && (x % pixelBytes) >= 3 * c.elementBytes;
          const unsigned char want =
              alpha ? ipprt_test::kGuardByte : source[static_cast<std::size_t>(y) * srcStep + x];
          const unsigned char got = dst.begin()[static_cast<std::size_t>(y) * dstStep + x];
          ASSERT_EQ(got, want) << "row " << y << " byte " << x;
        }
        // The last row is left out because the buffer ends with its pixels; writes past that point
        // are caught by the guards instead.
        for (int x = rowBytes; x < dstStep && y + 1 < l.height; ++x) {
          ASSERT_EQ(dst.begin()[static_cast<std::size_t>(y) * dstStep + x], ipprt_test::kGuardByte)
              << "padding of row " << y;
        }
      }
    }
  }
}

TEST(IppiCopy, ReportsBadArgumentsWithoutWriting) {
  // The largest region used, 2 x 2 pixels of 16 bytes, needs 64 bytes, so both arrays have ample
  // room.
  unsigned char src[256] = {};
  unsigned char dst[256];
  struct Case {
    bool nullSrc, nullDst;
    int width, height, srcStepDelta, dstStepDelta;  // steps are the row's bytes plus the delta
    IppStatus status;
  };
  // Several rows fix the order of the checks: null pointers win over an empty region, and an empty
  // region succeeds even with steps far below zero. The last case shows that a single row still
  // needs a full step.
  const Case kCases[] = {
      {true, false, 2, 2, 0, 0, ippStsNullPtrErr},  {false, true, 2, 2, 0, 0, ippStsNullPtrErr},
      {true, true, 0, 0, 0, 0, ippStsNullPtrErr},   {false, false, -1, 2, 0, 0, ippStsSizeErr},
      {false, false, 2, -1, 0, 0, ippStsSizeErr},   {false, false, 2, 2, -1, 0, ippStsStepErr},
      {false, false, 2, 2, 0, -1, ippStsStepErr},   {false, false, 0, 2, -100, -100, ippStsNoErr},
      {false, false, 2, 0, -100, -100, ippStsNoErr}, {false, false, 2, 1, -1, 0, ippStsStepErr},
  };
  for (const Copy2dCase& c : kCopy2d) {
    const int pixelBytes = c.elementBytes * c.channels;
    for (const Case& k : kCases) {
      // A negative width counts as 0 here, which makes both steps 0 in that case; the expected
      // status is still the size error, since sizes are checked before steps.
      const int rowBytes = (k.width > 0 ? k.width : 0) * pixelBytes;
      std::memset(dst, ipprt_test::kGuardByte, sizeof(dst));
      const IppStatus status =
          c.copy(k.nullSrc ? nullptr : src, rowBytes + k.srcStepDelta, k.nullDst ? nullptr : dst,
                 rowBytes + k.dstStepDelta, IppiSize{k.width, k.height});
      EXPECT_EQ(status, k.status) << c.name << " " << k.width << "x" << k.height << " deltas "
                                  << k.srcStepDelta << "/" << k.dstStepDelta;
      // The whole array is checked after every case, as none of them, not even the two successful
      // empty ones, may write a byte.
      for (unsigned char b : dst) {
        ASSERT_EQ(b, ipprt_test::kGuardByte) << c.name;
      }
    }
    // A negative step (bottom-up rows) is refused, not walked backwards.
    EXPECT_EQ(c.copy(src, -pixelBytes, dst, pixelBytes, IppiSize{1, 2}), ippStsStepErr) << c.name;
  }
}

}  // namespace
