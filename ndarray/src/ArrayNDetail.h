#ifndef NDARRAY_SRC_ARRAYNDETAIL_H
#define NDARRAY_SRC_ARRAYNDETAIL_H

// Helpers shared by the ArrayN sources; not part of the public interface.

#include <climits>
#include <cstddef>

#include <ndarray/ArrayN.h>
#include <ndarray/Exception.h>

namespace arrayn_detail {

struct LayoutCounts {
  int channels;  // per pixel
  int planes;
};

// Channels per pixel and planes of a layout; "Illegal input value" for a code outside 0 to 13.
inline LayoutCounts GetLayoutCounts(eChannelsType layout) {
  static constexpr LayoutCounts kCounts[14] = {{1, 1}, {2, 1}, {2, 1}, {3, 1}, {4, 1},
                                               {4, 1}, {1, 1}, {1, 2}, {1, 3}, {1, 4},
                                               {1, 2}, {1, 3}, {1, 4}, {1, 5}};
  const int code = static_cast<int>(layout);
  Exception::Verify(code >= 0 && code <= 13, "Illegal input value", __FILE__, __LINE__, 0);
  return kCounts[code];
}

struct ExtentProducts {
  long long elements;  // product of the extents times channels and planes
  long long bound;     // the same with zero extents read as 1, capped just above INT_MAX
};

// Refuses a negative extent with "Illegal input value" and forms the two products. The bound
// covers every step, size and count derived from the extents, so checking it against 32 bits
// (as elements and as bytes) rules out overflow anywhere in the description.
inline ExtentProducts MultiplyExtents(const CVector2<int>& extents, LayoutCounts counts) {
  ExtentProducts p{static_cast<long long>(counts.channels) * counts.planes,
                   static_cast<long long>(counts.channels) * counts.planes};
  bool anyZero = false;
  for (int k = 0; k < extents.GetSize(); ++k) {
    const int e = extents[k];
    Exception::Verify(e >= 0, "Illegal input value", __FILE__, __LINE__, 0);
    anyZero = anyZero || e == 0;
    if (p.bound <= INT_MAX) p.bound *= e > 0 ? e : 1;  // stops growing once it is too large
  }
  // Without a zero extent the element count is the bound itself; with one it is 0.
  p.elements = anyZero ? 0 : p.bound;
  return p;
}

// The element count of a 2-D request with zero sides read as 1, for the 32-bit checks. Width x
// height fits 64 bits; the channel factor is applied only while the bound is still in 32-bit
// range, so that the bound itself never overflows.
inline long long SizeBound(const Size2d<int>& size, LayoutCounts counts) {
  long long bound = static_cast<long long>(size.width > 0 ? size.width : 1) *
                    (size.height > 0 ? size.height : 1);
  if (bound <= INT_MAX) bound *= static_cast<long long>(counts.channels) * counts.planes;
  return bound;
}

// base + bytes; an array without elements has no block, and its pointers stay null whatever its
// ROI start (an offset from a null pointer is undefined).
inline void* Advance(void* base, long long bytes) {
  if (base == nullptr) return nullptr;
  return static_cast<char*>(base) + static_cast<std::ptrdiff_t>(bytes);
}

}  // namespace arrayn_detail

#endif
