// Bitwise 1-D and 2-D copies.

#include <ipprt/ipprt.h>

#include "TestControls.h"

#include <cstddef>
#include <cstring>

using namespace ipprt::detail;

namespace {

// 1-D copies move bytes with memmove, so overlapping source and destination are also copied right.
IppStatus Copy1d(const char* entry, const void* src, void* dst, int len, std::size_t elementBytes) {
  Enter(entry, len, 0);
  // Null is tested before the length, so null pointers with a length of 0 or -1 report
  // ippStsNullPtrErr.
  if (src == nullptr || dst == nullptr) {
    return ippStsNullPtrErr;
  }
  if (len < 0) {
    return ippStsSizeErr;
  }
  if (len > 0) {
    // The length is widened before the product, so the byte count is not computed in int: with a
    // 64-bit size_t, 500,000,000 elements of 16 bytes give 8,000,000,000 bytes. The sign check
    // above must stay first, because a negative length would turn into a huge count here.
    std::memmove(dst, src, static_cast<std::size_t>(len) * elementBytes);
  }
  return ippStsNoErr;
}

// Checks the arguments common to every 2-D copy; on success *rowBytes holds the bytes of one row.
IppStatus Check2d(const void* src, int srcStep, const void* dst, int dstStep, IppiSize roi,
                  std::size_t pixelBytes, std::size_t* rowBytes) {
  // Pointers are checked before the size, so even an empty region needs two non-null pointers.
  if (src == nullptr || dst == nullptr) {
    return ippStsNullPtrErr;
  }
  if (roi.width < 0 || roi.height < 0) {
    return ippStsSizeErr;
  }
  *rowBytes = static_cast<std::size_t>(roi.width) * pixelBytes;
  // An empty region succeeds whatever its steps are: width 0, height 2 and steps of -100 give
  // ippStsNoErr. *rowBytes is already set here, and it is nonzero when only the height is 0.
  if (roi.width == 0 || roi.height == 0) {
    return ippStsNoErr;
  }
  // A step must hold a row; this also refuses negative and zero steps.
  if (srcStep < 0 || dstStep < 0 || static_cast<std::size_t>(srcStep) < *rowBytes ||
      static_cast<std::size_t>(dstStep) < *rowBytes) {
    // Five pixels of 3 bytes make a row of 15 bytes, so a step of 15 passes and 14 is refused. The
    // rule holds for a single row too, although its step is never used to reach another.
    return ippStsStepErr;
  }
  return ippStsNoErr;
}

// Serves the formats whose channels are all copied, so a pixel is just pixelBytes bytes and the
// element type does not matter.
IppStatus CopyRows(const char* entry, const void* src, int srcStep, void* dst, int dstStep,
                   IppiSize roi, std::size_t pixelBytes) {
  Enter(entry, roi.width, roi.height);
  std::size_t rowBytes = 0;
  const IppStatus status = Check2d(src, srcStep, dst, dstStep, roi, pixelBytes, &rowBytes);
  // Check2d also answers ippStsNoErr for empty regions without having checked their steps, so
  // these must leave here before a step is used.
  if (status != ippStsNoErr || rowBytes == 0 || roi.height == 0) {
    return status;
  }
  // Steps count bytes, not elements, so the rows are walked with byte pointers.
  const unsigned char* s = static_cast<const unsigned char*>(src);
  unsigned char* d = static_cast<unsigned char*>(dst);
  // Both images without row padding: the region is one contiguous run of bytes.
  if (static_cast<std::size_t>(srcStep) == rowBytes && static_cast<std::size_t>(dstStep) == rowBytes) {
    // With 5 x 3 pixels of 4 bytes and both steps 20, this moves all 60 bytes in one call.
    std::memmove(d, s, rowBytes * static_cast<std::size_t>(roi.height));
    return ippStsNoErr;
  }
  // Only rowBytes bytes of each row are written: with a row of 20 bytes and a destination step of
  // 32, bytes 20 to 31 keep their values.
  for (int y = 0; y < roi.height; ++y, s += srcStep, d += dstStep) {
    std::memmove(d, s, rowBytes);
  }
  return ippStsNoErr;
}

// Copies channels 0..2 of every 4-channel pixel; the destination's channel 3 keeps its value.
template <class T>
IppStatus CopyRowsAlphaKept(const char* entry, const T* src, int srcStep, T* dst, int dstStep,
                            IppiSize roi) {
  Enter(entry, roi.width, roi.height);
  std::size_t rowBytes = 0;
  // The row is measured with all four channels, so a step must have room for channel 3 although
  // that channel is not written.
  const IppStatus status = Check2d(src, srcStep, dst, dstStep, roi, 4 * sizeof(T), &rowBytes);
  if (status != ippStsNoErr || rowBytes == 0 || roi.height == 0) {
    return status;
  }
  const unsigned char* s = reinterpret_cast<const unsigned char*>(src);
  unsigned char* d = reinterpret_cast<unsigned char*>(dst);
  // There is no shortcut for images without padding, as in CopyRows: one long move would overwrite
  // channel 3 of the destination.
  for (int y = 0; y < roi.height; ++y, s += srcStep, d += dstStep) {
    const unsigned char* sp = s;
    unsigned char* dp = d;
    for (int x = 0; x < roi.width; ++x, sp += 4 * sizeof(T), dp += 4 * sizeof(T)) {
      // For 16-bit channels this writes bytes 0 to 5 of the pixel and then advances by 8, so bytes
      // 6 and 7 stay as they were.
      std::memcpy(dp, sp, 3 * sizeof(T));
    }
  }
  return ippStsNoErr;
}

}  // namespace

extern "C" {

// The suffix t builds both the exported name and the text handed to the trace hook, so the two
// cannot drift apart. The element size comes from T, which makes a complex element count as one
// unit of len.
#define IPPRT_DEFINE_COPY1D(t, T)                                         \
  IPPRT_API IppStatus ippsCopy_##t(const T* pSrc, T* pDst, int len) {     \
    return Copy1d("ippsCopy_" #t, pSrc, pDst, len, sizeof(T));            \
  }
IPPRT_DEFINE_COPY1D(8u, Ipp8u)
IPPRT_DEFINE_COPY1D(16s, Ipp16s)
IPPRT_DEFINE_COPY1D(32s, Ipp32s)
IPPRT_DEFINE_COPY1D(32f, Ipp32f)
IPPRT_DEFINE_COPY1D(64s, Ipp64s)
IPPRT_DEFINE_COPY1D(64f, Ipp64f)
IPPRT_DEFINE_COPY1D(16sc, Ipp16sc)
IPPRT_DEFINE_COPY1D(32sc, Ipp32sc)
IPPRT_DEFINE_COPY1D(32fc, Ipp32fc)
IPPRT_DEFINE_COPY1D(64fc, Ipp64fc)
#undef IPPRT_DEFINE_COPY1D

#define IPPRT_DEFINE_COPY2D(t, T, c, channels)                                                 \
  IPPRT_API IppStatus ippiCopy_##t##_##c##R(const T* pSrc, int srcStep, T* pDst, int dstStep,  \
                                            IppiSize roiSize) {                                \
    return CopyRows("ippiCopy_" #t "_" #c "R", pSrc, srcStep, pDst, dstStep, roiSize,          \
                    (channels) * sizeof(T));                                                   \
  }
#define IPPRT_DEFINE_COPY2D_AC4(t, T)                                                          \
  IPPRT_API IppStatus ippiCopy_##t##_AC4R(const T* pSrc, int srcStep, T* pDst, int dstStep,    \
                                          IppiSize roiSize) {                                  \
    return CopyRowsAlphaKept("ippiCopy_" #t "_AC4R", pSrc, srcStep, pDst, dstStep, roiSize);   \
  }
#define IPPRT_DEFINE_COPY2D_ALL(t, T)                                                          \
  IPPRT_DEFINE_COPY2D(t, T, C1, 1) IPPRT_DEFINE_COPY2D(t, T, C3, 3)                            \
  IPPRT_DEFINE_COPY2D(t, T, C4, 4) IPPRT_DEFINE_COPY2D_AC4(t, T)
IPPRT_DEFINE_COPY2D_ALL(8u, Ipp8u)
IPPRT_DEFINE_COPY2D_ALL(16s, Ipp16s)
IPPRT_DEFINE_COPY2D_ALL(32f, Ipp32f)
#undef IPPRT_DEFINE_COPY2D_ALL
#undef IPPRT_DEFINE_COPY2D_AC4
#undef IPPRT_DEFINE_COPY2D

}  // extern "C"
