#ifndef IPPRT_IPPRT_H
#define IPPRT_IPPRT_H

/* The image-processing runtime: aligned 1-D and 2-D blocks, bitwise copies and fills, status texts.
 *
 * Blocks are 64-byte aligned; every row of a 2-D block starts on a 64-byte boundary and the row
 * step (bytes from one row to the next) is written to *stepBytes. Allocations return null on
 * failure (or for a zero or negative size); copies and fills return ippStsNullPtrErr for a null
 * pointer, ippStsSizeErr for a negative size (a size of 0 does nothing), ippStsStepErr for a row
 * step that does not hold a row, and ippStsNoErr otherwise. */

#include <ipprt/ippTypes.h>
#include <ipprt/ipprt_export.h>

#ifdef __cplusplus
extern "C" {
#endif

IPPRT_API const char* ippGetStatusString(IppStatus status);

/* 1-D blocks of len elements, released with ippsFree. */
IPPRT_API Ipp8u* ippsMalloc_8u(int len);
IPPRT_API Ipp8s* ippsMalloc_8s(int len);
IPPRT_API Ipp8sc* ippsMalloc_8sc(int len);
IPPRT_API Ipp16u* ippsMalloc_16u(int len);
IPPRT_API Ipp16s* ippsMalloc_16s(int len);
IPPRT_API Ipp16sc* ippsMalloc_16sc(int len);
IPPRT_API Ipp32u* ippsMalloc_32u(int len);
IPPRT_API Ipp32s* ippsMalloc_32s(int len);
IPPRT_API Ipp32sc* ippsMalloc_32sc(int len);
IPPRT_API Ipp32f* ippsMalloc_32f(int len);
IPPRT_API Ipp32fc* ippsMalloc_32fc(int len);
IPPRT_API Ipp64s* ippsMalloc_64s(int len);
IPPRT_API Ipp64sc* ippsMalloc_64sc(int len);
IPPRT_API Ipp64f* ippsMalloc_64f(int len);
IPPRT_API Ipp64fc* ippsMalloc_64fc(int len);
IPPRT_API void ippsFree(void* ptr);

/* 2-D blocks of widthPixels x heightPixels pixels, released with ippiFree. */
#define IPPRT_DECLARE_MALLOC2D(t, T, c) \
  IPPRT_API T* ippiMalloc_##t##_##c(int widthPixels, int heightPixels, int* stepBytes);
#define IPPRT_DECLARE_MALLOC2D_C1234(t, T) \
  IPPRT_DECLARE_MALLOC2D(t, T, C1) IPPRT_DECLARE_MALLOC2D(t, T, C2) \
  IPPRT_DECLARE_MALLOC2D(t, T, C3) IPPRT_DECLARE_MALLOC2D(t, T, C4)
IPPRT_DECLARE_MALLOC2D_C1234(8u, Ipp8u)
IPPRT_DECLARE_MALLOC2D_C1234(16u, Ipp16u)
IPPRT_DECLARE_MALLOC2D_C1234(16s, Ipp16s)
IPPRT_DECLARE_MALLOC2D_C1234(32s, Ipp32s)
IPPRT_DECLARE_MALLOC2D_C1234(32f, Ipp32f)
IPPRT_DECLARE_MALLOC2D_C1234(32sc, Ipp32sc)
IPPRT_DECLARE_MALLOC2D(32sc, Ipp32sc, AC4)
IPPRT_DECLARE_MALLOC2D_C1234(32fc, Ipp32fc)
IPPRT_DECLARE_MALLOC2D(32fc, Ipp32fc, AC4)
#undef IPPRT_DECLARE_MALLOC2D_C1234
#undef IPPRT_DECLARE_MALLOC2D
IPPRT_API void ippiFree(void* ptr);

/* Bitwise 1-D copies and fills of len elements. ippsSet takes the value first. */
#define IPPRT_DECLARE_COPY_SET(t, T) \
  IPPRT_API IppStatus ippsCopy_##t(const T* pSrc, T* pDst, int len); \
  IPPRT_API IppStatus ippsSet_##t(T val, T* pDst, int len);
IPPRT_DECLARE_COPY_SET(8u, Ipp8u)
IPPRT_DECLARE_COPY_SET(16s, Ipp16s)
IPPRT_DECLARE_COPY_SET(32s, Ipp32s)
IPPRT_DECLARE_COPY_SET(32f, Ipp32f)
IPPRT_DECLARE_COPY_SET(64s, Ipp64s)
IPPRT_DECLARE_COPY_SET(64f, Ipp64f)
IPPRT_DECLARE_COPY_SET(16sc, Ipp16sc)
IPPRT_DECLARE_COPY_SET(32sc, Ipp32sc)
IPPRT_DECLARE_COPY_SET(32fc, Ipp32fc)
IPPRT_DECLARE_COPY_SET(64fc, Ipp64fc)
#undef IPPRT_DECLARE_COPY_SET

/* Copies of a roiSize region between two images; steps in bytes. AC4 copies the first three
 * channels of every pixel and leaves the fourth (alpha) channel of the destination as it was. */
#define IPPRT_DECLARE_COPY2D(t, T, c) \
  IPPRT_API IppStatus ippiCopy_##t##_##c##R(const T* pSrc, int srcStep, T* pDst, int dstStep, \
                                            IppiSize roiSize);
#define IPPRT_DECLARE_COPY2D_ALL(t, T) \
  IPPRT_DECLARE_COPY2D(t, T, C1) IPPRT_DECLARE_COPY2D(t, T, C3) \
  IPPRT_DECLARE_COPY2D(t, T, C4) IPPRT_DECLARE_COPY2D(t, T, AC4)
IPPRT_DECLARE_COPY2D_ALL(8u, Ipp8u)
IPPRT_DECLARE_COPY2D_ALL(16s, Ipp16s)
IPPRT_DECLARE_COPY2D_ALL(32f, Ipp32f)
#undef IPPRT_DECLARE_COPY2D_ALL
#undef IPPRT_DECLARE_COPY2D

#ifdef __cplusplus
}
#endif

#endif
