#ifndef IMAGEOPS_SRC_ARRAYCHECKS_H
#define IMAGEOPS_SRC_ARRAYCHECKS_H

// Checks the entry points make on their arrays before they touch an element.

#include <ndarray/ndarray.h>

#include <cstdint>

namespace imageops {
namespace detail {

// Whether the ROI covers the array: its elements are then packed from the origin on.
inline bool IsWhole(const ArrayN& a) {
  for (int d = 0; d < a.GetDimsNum(); ++d)
    if (a.GetRoiStarts()[d] != 0 || a.GetRoiSizes()[d] != a.GetDims()[d]) return false;
  return true;
}

// Whether two whole arrays of `count` elements of T share memory.
template <typename T>
bool Overlap(const ArrayNT<T>& a, const ArrayNT<T>& b, int count) {
  const auto at = reinterpret_cast<std::uintptr_t>(a.GetOriginPtr());
  const auto bt = reinterpret_cast<std::uintptr_t>(b.GetOriginPtr());
  const std::uintptr_t bytes = static_cast<std::uintptr_t>(count) * sizeof(T);
  return at < bt + bytes && bt < at + bytes;
}

}  // namespace detail
}  // namespace imageops

#endif
