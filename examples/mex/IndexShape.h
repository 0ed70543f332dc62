#ifndef NDMEX_INDEXSHAPE_H
#define NDMEX_INDEXSHAPE_H

// The dimension vector of nd_sub2ind and nd_ind2sub, read as the host reads it: fewer subscripts
// (or outputs) than dimensions fold the trailing dimensions into the last one, more pad with ones.
// The shape is a geometry-only ArrayN: it wraps one int and is used only for its steps and sizes.
//
//     std::vector<std::int64_t> dims = ndmex::ReadDims(prhs[0]);
//     std::vector<std::int64_t> folded = ndmex::FoldDims(dims, 2);   // {3, 20} for [3 4 5]
//
// Cost: once per call, O(number of dimensions).

#include <cmath>
#include <cstdint>
#include <limits>
#include <string>
#include <type_traits>
#include <vector>

#include "MexModule.h"

namespace ndmex {

/// DIMS: a real non-sparse vector of non-negative integers, of any numeric class.
inline std::vector<std::int64_t> ReadDims(const mxArray* array) {
  const char* text = "DIMS must be a real vector of non-negative integers";
  if (!IsRealNonSparse(array, {kDouble, kSingle, kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32,
                               kInt64, kUInt64}))
    Fail(text);
  const std::size_t ndim = _mx2nd_GetNumberOfDimensions(array);
  const mwSize* sizes = _mx2nd_GetDimensions(array);
  std::size_t longSides = 0;
  for (std::size_t k = 0; k < ndim; ++k)
    if (sizes[k] != 1) ++longSides;
  const int count = NumElements(array, "DIMS");
  if (count == 0 || longSides > 1) Fail(text);
  std::vector<std::int64_t> dims(static_cast<std::size_t>(count));
  WithElementType(_mx2nd_GetClassID(array), "DIMS", [&](auto zero) {
    using T = decltype(zero);
    const T* values = Data<T>(array);
    for (int i = 0; i < count; ++i) {
      const double v = static_cast<double>(values[i]);
      // 2^62 keeps every product below in range; such a size is refused later anyway.
      if (!(v >= 0 && v <= 4.6e18) || v != std::floor(v)) Fail(text);
      dims[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(v);
    }
  });
  return dims;
}

/// The dimensions seen by n subscripts: the first n - 1 as they are, the last the product of the
/// rest (capped at 2^62); ones where DIMS has fewer entries.
inline std::vector<std::int64_t> FoldDims(const std::vector<std::int64_t>& dims, int n) {
  constexpr std::int64_t kCap = std::int64_t{1} << 62;
  std::vector<std::int64_t> folded(static_cast<std::size_t>(n), 1);
  for (std::size_t k = 0; k < dims.size(); ++k) {
    std::size_t into = k < folded.size() ? k : folded.size() - 1;
    std::int64_t& target = folded[into];
    if (k == into) {
      target = dims[k];
    } else if (target != 0) {
      target = (dims[k] == 0) ? 0 : (target > kCap / dims[k] ? kCap : target * dims[k]);
    }
  }
  return folded;
}

/// The product of the dimensions, refused when it is not below 2^31 (the arrays' index range).
inline int ElementCount(const std::vector<std::int64_t>& dims) {
  std::int64_t count = 1;
  for (std::int64_t d : dims) {
    if (d == 0) return 0;
    if (d > std::numeric_limits<int>::max() || count > std::numeric_limits<int>::max() / d)
      Fail("DIMS describe more than 2147483647 elements, beyond the 32-bit indices of these "
           "modules");
    count *= d;
  }
  return static_cast<int>(count);
}

/// The dimensions as array extents, at least two (a single one is followed by a 1). Every
/// dimension must be positive and their product must fit (ElementCount).
inline CVector2<int> ShapeExtents(const std::vector<std::int64_t>& dims) {
  ElementCount(dims);
  const int n = dims.size() < 2 ? 2 : static_cast<int>(dims.size());
  CVector2<int> extents(n);
  for (int k = 0; k < n; ++k)
    extents[k] = k < static_cast<int>(dims.size()) ? static_cast<int>(dims[static_cast<std::size_t>(k)]) : 1;
  return extents;
}

/// "from 1 to <d>" for messages.
inline std::string RangeText(std::int64_t d) {
  return d == 0 ? std::string("none (the dimension is 0)")
                : "integers from 1 to " + std::to_string(d);
}

/// Writes value - 1 for each of the n 1-based values into `out`; false when one is not an integer
/// from 1 to `limit` (below 2^31). The test does not branch, so that the loop runs without a jump
/// per value (on vectors for floating-point values); a value out of range is stored as -1.
template <typename T>
bool ReadOneBased(const T* values, int n, std::int64_t limit, int* out) {
  if constexpr (std::is_floating_point_v<T>) {
    // The largest value of T not above the limit, so that every value the selects let through
    // converts to an int exactly.
    T top = static_cast<T>(limit);
    if (static_cast<std::int64_t>(top) > limit) top = std::nextafter(top, T(0));
    int bad = 0;
    for (int p = 0; p < n; ++p) {
      const T v = values[p];
      const T low = v >= T(1) ? v : T(0);  // NaN too
      const T kept = low <= top ? low : T(0);
      const int s = static_cast<int>(kept);
      bad |= (s < 1) | (static_cast<T>(s) != v);
      out[p] = s - 1;
    }
    return bad == 0;
  } else {
    bool all = true;
    for (int p = 0; p < n; ++p) {
      const T v = values[p];
      bool ok;
      if constexpr (std::is_signed_v<T>) {
        ok = v >= 1 && static_cast<std::int64_t>(v) <= limit;
      } else {
        ok = v >= 1 && static_cast<std::uint64_t>(v) <= static_cast<std::uint64_t>(limit);
      }
      all &= ok;
      out[p] = ok ? static_cast<int>(v) - 1 : -1;
    }
    return all;
  }
}

}  // namespace ndmex

#endif
