// 1-D and 2-D block allocation and release.

#include <ipprt/ipprt.h>

#include "AlignedBlock.h"
#include "TestControls.h"

#include <climits>
#include <cstdint>

using namespace ipprt::detail;

namespace {

// Largest block we hand out: byte offsets within it must fit a ptrdiff_t.
constexpr std::uint64_t kMaxBlockBytes = static_cast<std::uint64_t>(PTRDIFF_MAX);

void* AllocateCounted(std::uint64_t bytes) {
  // The order matters: the injected failure is taken last, so a request refused for its size does
  // not use one up. The upper limit is checked while the count is still 64 bits wide, before the
  // cast to size_t could cut it short.
  if (bytes == 0 || bytes > kMaxBlockBytes || TakeInjectedFailure()) {
    return nullptr;
  }
  void* block = AlignedAllocate(static_cast<std::size_t>(bytes));
  // Only blocks really obtained are counted. As the free entries count each non-null pointer,
  // allocated minus freed gives the blocks still held.
  if (block != nullptr) {
    CountAllocated();
  }
  return block;
}

// A length of 0 yields null here, whereas the copy and set entries treat it as a successful call
// that does nothing.
void* Allocate1d(const char* entry, int len, std::size_t elementBytes) {
  Enter(entry, len, 0);
  if (len <= 0) {
    return nullptr;
  }
  return AllocateCounted(static_cast<std::uint64_t>(len) * elementBytes);
}

// Rows start on kBlockAlignment boundaries: the step is the row's bytes rounded up to a multiple
// of the alignment. The step must fit the int the caller receives it in.
void* Allocate2d(const char* entry, int width, int height, std::size_t pixelBytes, int* stepBytes) {
  Enter(entry, width, height);
  // stepBytes is required, since the caller needs the step to find the second row.
  if (width <= 0 || height <= 0 || stepBytes == nullptr) {
    return nullptr;
  }
  const std::uint64_t rowBytes = static_cast<std::uint64_t>(width) * pixelBytes;
  // With an alignment of 64, 17 pixels of 4 bytes take 68 bytes and get a step of 128, while 16
  // pixels take exactly 64 and keep 64.
  const std::uint64_t step = (rowBytes + kBlockAlignment - 1) / kBlockAlignment * kBlockAlignment;
  // The limit is divided by the height instead of multiplying step by height, so the test itself
  // cannot overflow. The height is at least 1 by now, so the division is defined.
  if (step > static_cast<std::uint64_t>(INT_MAX) ||
      step > kMaxBlockBytes / static_cast<std::uint64_t>(height)) {
    return nullptr;
  }
  void* block = AllocateCounted(step * static_cast<std::uint64_t>(height));
  // The step is written only on success; after a refusal the caller's variable keeps its old
  // value.
  if (block != nullptr) {
    *stepBytes = static_cast<int>(step);
  }
  return block;
}

}  // namespace

extern "C" {

// sizeof(T) is the size of the whole element, so len counts complex values, not their parts.
#define IPPRT_DEFINE_MALLOC1D(t, T)                                 \
  IPPRT_API T* ippsMalloc_##t(int len) {                            \
    return static_cast<T*>(Allocate1d("ippsMalloc_" #t, len, sizeof(T))); \
  }
IPPRT_DEFINE_MALLOC1D(8u, Ipp8u)
IPPRT_DEFINE_MALLOC1D(8s, Ipp8s)
IPPRT_DEFINE_MALLOC1D(8sc, Ipp8sc)
IPPRT_DEFINE_MALLOC1D(16u, Ipp16u)
IPPRT_DEFINE_MALLOC1D(16s, Ipp16s)
IPPRT_DEFINE_MALLOC1D(16sc, Ipp16sc)
IPPRT_DEFINE_MALLOC1D(32u, Ipp32u)
IPPRT_DEFINE_MALLOC1D(32s, Ipp32s)
IPPRT_DEFINE_MALLOC1D(32sc, Ipp32sc)
IPPRT_DEFINE_MALLOC1D(32f, Ipp32f)
IPPRT_DEFINE_MALLOC1D(32fc, Ipp32fc)
IPPRT_DEFINE_MALLOC1D(64s, Ipp64s)
IPPRT_DEFINE_MALLOC1D(64sc, Ipp64sc)
IPPRT_DEFINE_MALLOC1D(64f, Ipp64f)
IPPRT_DEFINE_MALLOC1D(64fc, Ipp64fc)
#undef IPPRT_DEFINE_MALLOC1D

#define IPPRT_DEFINE_MALLOC2D(t, T, c, channels)                                            \
  IPPRT_API T* ippiMalloc_##t##_##c(int widthPixels, int heightPixels, int* stepBytes) {    \
    return static_cast<T*>(Allocate2d("ippiMalloc_" #t "_" #c, widthPixels, heightPixels,   \
                                      (channels) * sizeof(T), stepBytes));                  \
  }
#define IPPRT_DEFINE_MALLOC2D_C1234(t, T)                                                   \
  IPPRT_DEFINE_MALLOC2D(t, T, C1, 1) IPPRT_DEFINE_MALLOC2D(t, T, C2, 2)                     \
  IPPRT_DEFINE_MALLOC2D(t, T, C3, 3) IPPRT_DEFINE_MALLOC2D(t, T, C4, 4)
IPPRT_DEFINE_MALLOC2D_C1234(8u, Ipp8u)
IPPRT_DEFINE_MALLOC2D_C1234(16u, Ipp16u)
IPPRT_DEFINE_MALLOC2D_C1234(16s, Ipp16s)
IPPRT_DEFINE_MALLOC2D_C1234(32s, Ipp32s)
IPPRT_DEFINE_MALLOC2D_C1234(32f, Ipp32f)
IPPRT_DEFINE_MALLOC2D_C1234(32sc, Ipp32sc)
IPPRT_DEFINE_MALLOC2D(32sc, Ipp32sc, AC4, 4)
IPPRT_DEFINE_MALLOC2D_C1234(32fc, Ipp32fc)
IPPRT_DEFINE_MALLOC2D(32fc, Ipp32fc, AC4, 4)
#undef IPPRT_DEFINE_MALLOC2D_C1234
#undef IPPRT_DEFINE_MALLOC2D

IPPRT_API void ippsFree(void* ptr) {
  Enter("ippsFree", 0, 0);
  // A null pointer is traced but neither counted nor released, which keeps the block counts
  // balanced.
  if (ptr != nullptr) {
    CountFreed();
    AlignedRelease(ptr);
  }
}

// Does the same work as ippsFree and differs only in the traced name, so either entry can release
// a block from the 1-D or the 2-D allocators.
IPPRT_API void ippiFree(void* ptr) {
  Enter("ippiFree", 0, 0);
  if (ptr != nullptr) {
    CountFreed();
    AlignedRelease(ptr);
  }
}

}  // extern "C"
