#ifndef IMAGEOPS_ONEBASEDVALUES_H
#define IMAGEOPS_ONEBASEDVALUES_H

#include <cstdint>
#include <type_traits>

#include <imageops/imageops_export.h>
#include <ipprt/ippTypes.h>

namespace imageops {

/// A list of 1-based values (subscripts along one dimension, or linear indices) in memory of any
/// real numeric element type, read a chunk at a time as checked 0-based ints.
///
///     const OneBasedValues rows(static_cast<const float*>(data));   // any real numeric type
///     int zeroBased[1024];
///     if (!rows.Read(first, n, extent, zeroBased)) refuse();       // a value not in 1 .. extent
///
/// The list only points at the caller's memory, which must outlive it; copies point at the same.
///
/// Cost: Read is one switch on the element type, then a loop whose range test does not branch per
/// value (floating-point values are tested by selects, which vectorise).
class IMAGEOPS_API OneBasedValues {
public:
  /// The values at `values`: signed or unsigned integers of 8 to 64 bits, float or double.
  template <typename T>
  explicit OneBasedValues(const T* values) : data_(values), type_(TypeOf<T>()) {}

  /// out[p] = values[first + p] - 1 for p in 0 .. n - 1. Returns false when one of the values is
  /// not an integer from 1 to `limit` (NaN and infinities included); `out` is then unspecified.
  /// `limit` is below 2^31.
  bool Read(int first, int n, std::int64_t limit, int* out) const;

  /// The value at `i` as a double (64-bit integers beyond 2^53 rounded): what a refusal shows.
  double ValueAt(int i) const;

  /// The element type of the values.
  IppDataType GetType() const { return type_; }

private:
  template <typename T>
  static constexpr IppDataType TypeOf() {
    static_assert(std::is_arithmetic_v<T> && !std::is_same_v<T, bool>,
                  "1-based values are real numbers");
    static_assert(sizeof(T) == 1 || sizeof(T) == 2 || sizeof(T) == 4 || sizeof(T) == 8,
                  "1-based values are of 8 to 64 bits");
    if constexpr (std::is_floating_point_v<T>) {
      static_assert(sizeof(T) == 4 || sizeof(T) == 8, "float or double");
      return sizeof(T) == 4 ? ipp32f : ipp64f;
    } else if constexpr (std::is_signed_v<T>) {
      return sizeof(T) == 1 ? ipp8s : sizeof(T) == 2 ? ipp16s : sizeof(T) == 4 ? ipp32s : ipp64s;
    } else {
      return sizeof(T) == 1 ? ipp8u : sizeof(T) == 2 ? ipp16u : sizeof(T) == 4 ? ipp32u : ipp64u;
    }
  }

  const void* data_;
  IppDataType type_;
};

}  // namespace imageops

#endif
