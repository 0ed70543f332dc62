#ifndef IPPRT_SRC_ALIGNEDBLOCK_H
#define IPPRT_SRC_ALIGNEDBLOCK_H

// Portable 64-byte aligned heap blocks: _aligned_malloc on Windows; elsewhere malloc of a little
// more, the block placed at the alignment with its offset in the byte before it (one malloc and
// one free per block, the cheapest for the many small ones), and posix_memalign for blocks of
// kHugePageBytes and more, which are aligned to kHugePageBytes and on Linux advised for
// transparent huge pages.

#include <cstddef>

namespace ipprt {
namespace detail {

constexpr std::size_t kBlockAlignment = 64;
constexpr std::size_t kHugePageBytes = std::size_t{2} << 20;

// A block of `bytes` bytes (bytes > 0) aligned to kBlockAlignment, or null.
void* AlignedAllocate(std::size_t bytes);
// Releases a block from AlignedAllocate; null is ignored.
void AlignedRelease(void* block);

}  // namespace detail
}  // namespace ipprt

#endif
