#include "AlignedBlock.h"

#if defined(_WIN32)
#include <malloc.h>
#else
#include <stdlib.h>
#endif

namespace ipprt {
namespace detail {

void* AlignedAllocate(std::size_t bytes) {
#if defined(_WIN32)
  return _aligned_malloc(bytes, kBlockAlignment);
#else
  void* block = nullptr;
  if (posix_memalign(&block, kBlockAlignment, bytes) != 0) {
    return nullptr;
  }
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
