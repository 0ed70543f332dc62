#include <imageops/OneBasedValues.h>

#include <cmath>

namespace imageops {
namespace {

// Writes value - 1 for each of the n 1-based values into `out`; false when one is not an integer
// from 1 to `limit` (below 2^31). The test does not branch, so that the loop runs without a jump
// per value (on vectors for floating-point values, which needs -fno-trapping-math); a value out of
// range is stored as -1.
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

}  // namespace

bool OneBasedValues::Read(int first, int n, std::int64_t limit, int* out) const {
  switch (type_) {
    case ipp8s: return ReadOneBased(static_cast<const signed char*>(data_) + first, n, limit, out);
    case ipp8u:
      return ReadOneBased(static_cast<const unsigned char*>(data_) + first, n, limit, out);
    case ipp16s: return ReadOneBased(static_cast<const short*>(data_) + first, n, limit, out);
    case ipp16u:
      return ReadOneBased(static_cast<const unsigned short*>(data_) + first, n, limit, out);
    case ipp32s: return ReadOneBased(static_cast<const int*>(data_) + first, n, limit, out);
    case ipp32u:
      return ReadOneBased(static_cast<const unsigned int*>(data_) + first, n, limit, out);
    case ipp64s: return ReadOneBased(static_cast<const Ipp64s*>(data_) + first, n, limit, out);
    case ipp64u: return ReadOneBased(static_cast<const Ipp64u*>(data_) + first, n, limit, out);
    case ipp32f: return ReadOneBased(static_cast<const float*>(data_) + first, n, limit, out);
    default: return ReadOneBased(static_cast<const double*>(data_) + first, n, limit, out);
  }
}

double OneBasedValues::ValueAt(int i) const {
  switch (type_) {
    case ipp8s: return static_cast<const signed char*>(data_)[i];
    case ipp8u: return static_cast<const unsigned char*>(data_)[i];
    case ipp16s: return static_cast<const short*>(data_)[i];
    case ipp16u: return static_cast<const unsigned short*>(data_)[i];
    case ipp32s: return static_cast<const int*>(data_)[i];
    case ipp32u: return static_cast<const unsigned int*>(data_)[i];
    case ipp64s: return static_cast<double>(static_cast<const Ipp64s*>(data_)[i]);
    case ipp64u: return static_cast<double>(static_cast<const Ipp64u*>(data_)[i]);
    case ipp32f: return static_cast<const float*>(data_)[i];
    default: return static_cast<const double*>(data_)[i];
  }
}

}  // namespace imageops
