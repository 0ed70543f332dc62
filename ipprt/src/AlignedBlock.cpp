#include "AlignedBlock.h"

#include <cstdint>

#if defined(_WIN32)
#include <malloc.h>
#else
#include <stdlib.h>
#endif
#if defined(__linux__)
#include <sys/mman.h>
#endif

namespace ipprt {
namespace detail {

#if !defined(_WIN32)
namespace {

// Blocks below kHugePageBytes come from malloc, kBlockSlack bytes longer, at the first multiple of
// kBlockAlignment past the start that is not on a huge-page boundary (so that release tells them
// from the huge ones); the byte before the block holds its distance from the start (1 to 128).
// posix_memalign with a 64-byte alignment splits a larger free chunk and frees the pieces on
// every call: several times the cost of malloc and free, which for the small blocks that describe
// arrays (extents, steps) was most of a short module call's time.
constexpr std::size_t kBlockSlack = 2 * kBlockAlignment;

bool OnHugePageBoundary(const void* p) {
  return (reinterpret_cast<std::uintptr_t>(p) & (kHugePageBytes - 1)) == 0;
}

}  // namespace
#endif

void* AlignedAllocate(std::size_t bytes) {
#if defined(_WIN32)
  return _aligned_malloc(bytes, kBlockAlignment);
#else
  if (bytes < kHugePageBytes) {
    unsigned char* start = static_cast<unsigned char*>(malloc(bytes + kBlockSlack));
    if (start == nullptr) return nullptr;
    // 1 to 64 bytes up to the next alignment boundary, one step more where that is a huge page's.
    const std::uintptr_t at = reinterpret_cast<std::uintptr_t>(start);
    std::uintptr_t offset = kBlockAlignment - (at & (kBlockAlignment - 1));
    if (((at + offset) & (kHugePageBytes - 1)) == 0) offset += kBlockAlignment;
    unsigned char* block = start + offset;
    block[-1] = static_cast<unsigned char>(offset);
    return block;
  }
  // Large blocks start on a huge-page boundary and are offered to the kernel for transparent huge
  // pages (its "madvise" mode; "always" needs only the alignment): a block written once then costs
  // one fault per 2 MiB instead of one per 4 KiB. free() releases them.
  void* block = nullptr;
  if (posix_memalign(&block, kHugePageBytes, bytes) != 0) {
    return nullptr;
  }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  madvise(block, bytes, MADV_HUGEPAGE);  // advice only: a refusal changes nothing
#endif
  return block;
#endif
}

void AlignedRelease(void* block) {
#if defined(_WIN32)
  _aligned_free(block);
#else
  if (block == nullptr) return;
  if (OnHugePageBoundary(block)) {
    free(block);
    return;
  }
  unsigned char* p = static_cast<unsigned char*>(block);
  free(p - p[-1]);
#endif
}

}  // namespace detail
}  // namespace ipprt
