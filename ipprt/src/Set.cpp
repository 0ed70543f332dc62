// Bitwise 1-D fills.

#include <ipprt/ipprt.h>

#include "FillPattern.h"
#include "TestControls.h"

#include <cstddef>
#include <cstring>

using namespace ipprt::detail;

namespace {

template <class T>
IppStatus Set1d(const char* entry, const T& value, T* dst, int len) {
  Enter(entry, len, 0);
  if (dst == nullptr) {
    return ippStsNullPtrErr;
  }
  // A length of 0 goes on to FillPattern with 0 bytes, which writes nothing.
  if (len < 0) {
    return ippStsSizeErr;
  }
  unsigned char valueBytes[sizeof(T)];
  // The value is taken as raw bytes, so NaN payloads and the sign of zero survive. It also decides
  // the path in FillPattern: 0.0f is four equal bytes and goes to memset, while -0.0f has one
  // differing byte and is filled as a 4-byte pattern.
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
