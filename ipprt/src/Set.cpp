// Bitwise 1-D fills.

#include <ipprt/ipprt.h>

#include "TestControls.h"

#include <cstddef>
#include <cstdint>
#include <cstring>

using namespace ipprt::detail;

namespace {

struct Block64 {
  unsigned char bytes[64];
};

// Fills `bytes` bytes at `dst` with copies of the `valueBytes`-byte value (1, 2, 4, 8 or 16).
// A value of one repeated byte goes to memset. Otherwise a 64-byte pattern of the value is stored
// in whole 64-byte blocks, which the compiler emits as vector stores: a short head first brings
// the destination to a 64-byte boundary, and the body then reads the pattern at the phase the
// head left behind, so the destination needs no particular alignment at all.
void FillPattern(unsigned char* dst, std::size_t bytes, const unsigned char* value,
                 std::size_t valueBytes) {
  bool uniform = true;
  for (std::size_t i = 1; i < valueBytes; ++i) {
    uniform = uniform && value[i] == value[0];
  }
  if (uniform) {
    std::memset(dst, value[0], bytes);
    return;
  }
  // 128 bytes: any phase below 16 leaves 64 pattern bytes after it.
  alignas(64) unsigned char pattern[128];
  for (std::size_t i = 0; i < sizeof(pattern); i += valueBytes) {
    std::memcpy(pattern + i, value, valueBytes);
  }
  std::size_t head = static_cast<std::size_t>(-reinterpret_cast<std::uintptr_t>(dst)) & 63u;
  if (head > bytes) {
    head = bytes;
  }
  std::memcpy(dst, pattern, head);
  dst += head;
  bytes -= head;
  const unsigned char* phased = pattern + head % valueBytes;
  Block64 block;
  std::memcpy(&block, phased, sizeof(block));
  for (; bytes >= sizeof(block); bytes -= sizeof(block), dst += sizeof(block)) {
    std::memcpy(dst, &block, sizeof(block));
  }
  std::memcpy(dst, phased, bytes);
}

template <class T>
IppStatus Set1d(const char* entry, const T& value, T* dst, int len) {
  Enter(entry, len, 0);
  if (dst == nullptr) {
    return ippStsNullPtrErr;
  }
  if (len < 0) {
    return ippStsSizeErr;
  }
  unsigned char valueBytes[sizeof(T)];
  std::memcpy(valueBytes, &value, sizeof(T));
  FillPattern(reinterpret_cast<unsigned char*>(dst), static_cast<std::size_t>(len) * sizeof(T),
              valueBytes, sizeof(T));
  return ippStsNoErr;
}

}  // namespace

extern "C" {

#define IPPRT_DEFINE_SET(t, T)                                    \
  IPPRT_API IppStatus ippsSet_##t(T val, T* pDst, int len) {      \
    return Set1d("ippsSet_" #t, val, pDst, len);                  \
  }
IPPRT_DEFINE_SET(8u, Ipp8u)
IPPRT_DEFINE_SET(16s, Ipp16s)
IPPRT_DEFINE_SET(32s, Ipp32s)
IPPRT_DEFINE_SET(32f, Ipp32f)
IPPRT_DEFINE_SET(64s, Ipp64s)
IPPRT_DEFINE_SET(64f, Ipp64f)
IPPRT_DEFINE_SET(16sc, Ipp16sc)
IPPRT_DEFINE_SET(32sc, Ipp32sc)
IPPRT_DEFINE_SET(32fc, Ipp32fc)
IPPRT_DEFINE_SET(64fc, Ipp64fc)
#undef IPPRT_DEFINE_SET

}  // extern "C"
