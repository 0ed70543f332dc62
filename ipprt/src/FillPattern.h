#ifndef IPPRT_SRC_FILLPATTERN_H
#define IPPRT_SRC_FILLPATTERN_H

// Fills of memory with copies of a value 1, 2, 4, 8 or 16 bytes wide, at memset's speed.

#include <cstddef>

namespace ipprt {
namespace detail {

// Fills `bytes` bytes at `dst` (any alignment) with copies of the `valueBytes`-byte value.
// A value of one repeated byte goes to memset. Otherwise the widest stores the running CPU has
// are used (chosen once, on the first call): 32-byte AVX2 stores on x86-64 CPUs that have them,
// non-temporal ones for fills larger than the caches; 16-byte stores everywhere else.
void FillPattern(unsigned char* dst, std::size_t bytes, const unsigned char* value,
                 std::size_t valueBytes);

}  // namespace detail
}  // namespace ipprt

#endif
