#include "AlignedBlock.h"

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

void* AlignedAllocate(std::size_t bytes) {
#if defined(_WIN32)
  return _aligned_malloc(bytes, kBlockAlignment);
#else
  // Large blocks start on a huge-page boundary and are offered to the kernel for transparent huge
  // pages (its "madvise" mode; "always" needs only the alignment): a block written once then costs
  // one fault per 2 MiB instead of one per 4 KiB. free() releases either kind.
  const bool huge = bytes >= kHugePageBytes;
  void* block = nullptr;
  if (posix_memalign(&block, huge ? kHugePageBytes : kBlockAlignment, bytes) != 0) {
    return nullptr;
  }
#if defined(__linux__) && defined(MADV_HUGEPAGE)
  if (huge) {
    madvise(block, bytes, MADV_HUGEPAGE);  // advice only: a refusal changes nothing
  }
#endif
  return block;
#endif
}

void AlignedRelease(void* block) {
#if defined(_WIN32)
  _aligned_free(block);
#else
  free(block);
#endif
}

}  // namespace detail
}  // namespace ipprt
