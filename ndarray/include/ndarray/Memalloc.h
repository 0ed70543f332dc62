#ifndef NDARRAY_MEMALLOC_H
#define NDARRAY_MEMALLOC_H

#include <ipprt/ippTypes.h>
#include <ndarray/ElementTypes.h>
#include <ndarray/ndarray_export.h>

/// The typed memory facade: one overload per element type in front of the runtime's allocation,
/// copy and fill entries, so that code parameterised by element type calls ippsMalloc(T*, n),
/// ippsCopy, ippsSet, ippiMalloc and ippiCopy with its own T, and code that knows the type only at
/// run time calls MemAllocType and ippiCopyType with a type code.
///
/// Types of one width share a runtime entry (copies move bits); 2-D blocks of 8- and 16-byte
/// elements are 32-bit-float rows two or four times as wide; planar P3/P4 blocks are one
/// single-channel block of 3 or 4 x height rows. Every runtime failure becomes an Exception:
/// "Memory allocation failed" for a null block, the runtime's status text for a failed copy or fill.
/// Zero-sized requests return before calling the runtime; negative counts are refused.
///
///     int step = 0;
///     Ipp32f* image = ippiMalloc(static_cast<Ipp32f*>(nullptr), width, height, step, C1);
///     ippiCopy(source, sourceStep, image, step, IppiSize{width, height}, C1);
///     IppiFree(image);

// 1-D blocks: n elements, null for 0; released with IppsFree.
#define NDARRAY_DECLARE_SMALLOC(T) NDARRAY_API T* ippsMalloc(T* typeTag, int n);
// 2-D blocks: width x height pixels of the layout, null when width or height is 0; the row step
// in bytes is written to `step`. Released with IppiFree.
#define NDARRAY_DECLARE_IMALLOC(T) \
  NDARRAY_API T* ippiMalloc(T* typeTag, int width, int height, int& step, eChannelsType layout);
// Bitwise copy and fill of n elements.
#define NDARRAY_DECLARE_SCOPY_SET(T)                           \
  NDARRAY_API void ippsCopy(const T* source, T* destination, int n); \
  NDARRAY_API void ippsSet(T* destination, T value, int n);
// Copy of a size.width x size.height pixel region; steps in bytes.
#define NDARRAY_DECLARE_ICOPY(T)                                                             \
  NDARRAY_API void ippiCopy(const T* source, int sourceStep, T* destination, int destinationStep, \
                            IppiSize size, eChannelsType layout);

#define NDARRAY_DECLARE_FULL_FAMILY(T) \
  NDARRAY_DECLARE_SMALLOC(T) NDARRAY_DECLARE_IMALLOC(T) NDARRAY_DECLARE_SCOPY_SET(T) \
  NDARRAY_DECLARE_ICOPY(T)

NDARRAY_DECLARE_FULL_FAMILY(Ipp8u)
NDARRAY_DECLARE_FULL_FAMILY(Ipp8s)
NDARRAY_DECLARE_FULL_FAMILY(Ipp16u)
NDARRAY_DECLARE_FULL_FAMILY(Ipp16s)
NDARRAY_DECLARE_FULL_FAMILY(Ipp32u)
NDARRAY_DECLARE_FULL_FAMILY(Ipp32s)
NDARRAY_DECLARE_FULL_FAMILY(Ipp32f)
NDARRAY_DECLARE_FULL_FAMILY(Ipp64u)
NDARRAY_DECLARE_FULL_FAMILY(Ipp64s)
NDARRAY_DECLARE_FULL_FAMILY(Ipp64f)
NDARRAY_DECLARE_FULL_FAMILY(Ipp16sc)
NDARRAY_DECLARE_FULL_FAMILY(Ipp32sc)
NDARRAY_DECLARE_FULL_FAMILY(Ipp32fc)
NDARRAY_DECLARE_FULL_FAMILY(Ipp64fc)
// Ipp8sc: 1-D allocation only. Ipp64sc: allocations, and a 2-D copy that always fails with
// "unsupported function".
NDARRAY_DECLARE_SMALLOC(Ipp8sc)
NDARRAY_DECLARE_SMALLOC(Ipp64sc)
NDARRAY_DECLARE_IMALLOC(Ipp64sc)
NDARRAY_DECLARE_ICOPY(Ipp64sc)

#undef NDARRAY_DECLARE_FULL_FAMILY
#undef NDARRAY_DECLARE_ICOPY
#undef NDARRAY_DECLARE_SCOPY_SET
#undef NDARRAY_DECLARE_IMALLOC
#undef NDARRAY_DECLARE_SMALLOC

/// Releases a 1-D block (from ippsMalloc or MemAllocType); null is accepted.
NDARRAY_API void IppsFree(void* block);
/// Releases a 2-D block (from ippiMalloc); null is accepted.
NDARRAY_API void IppiFree(void* block);

/// A 1-D block of n elements of the type code (1, 3, 5, 7, 8, 9, 11, 12, 13, 14, 19, 20) stored in
/// `block` (null for 0); "Unknown type" for any other code.
NDARRAY_API void MemAllocType(void*& block, IppDataType type, unsigned int n);

/// ippiCopy of the element type of the code (1, 3, 5, 7, 8, 9, 11, 12, 13, 14, 19, 20);
/// "unknown type" for any other code.
NDARRAY_API void ippiCopyType(IppDataType type, const void* source, int sourceStep,
                              void* destination, int destinationStep, IppiSize size,
                              eChannelsType layout);

#endif
