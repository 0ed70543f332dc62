#ifndef NDARRAY_ELEMENTTYPES_H
#define NDARRAY_ELEMENTTYPES_H

#include <ipprt/ippTypes.h>
#include <ndarray/Exception.h>
#include <ndarray/Geometry2d.h>

/// Channel layouts: channels side by side in a pixel (C*), or separate planes one after another,
/// each a whole single-channel image (P*). Codes outside 0 to 13 are invalid.
enum eChannelsType {
  C1 = 0,
  C2B = 1,
  C2 = 2,
  C3 = 3,
  C4 = 4,
  AC4 = 5,
  C1B = 6,
  P2 = 7,
  P3 = 8,
  P4 = 9,
  P2B = 10,
  P3B = 11,
  P4B = 12,
  P5 = 13
};

// The lookups below are header-only: callers reach them without an exported symbol. Each raises
// its text through Exception::Verify (code 0) for an input outside its table.

/// Size in bytes of one element of the type; "unknown type" for codes without a size
/// (2, 4, 6, 10, 16, 18 and codes outside 0 to 20).
inline int GetElementSize(IppDataType type) {
  static constexpr signed char kSizes[21] = {1, 1, 0, 1, 0, 2, 0, 2, 4, 4, 0,
                                             4, 8, 4, 8, 8, 0, 8, 0, 8, 16};
  const int code = static_cast<int>(type);
  const int size = (code >= 0 && code <= 20) ? kSizes[code] : 0;
  Exception::Verify(size != 0, "unknown type", __FILE__, __LINE__, 0);
  return size;
}

/// The 2-D size of a mask-size code (13, 15, 31, 33, 51, 55: width digit, then height digit);
/// "unsupported type" for any other code.
inline Size2d<int> GetMaskSize(int code) {
  switch (code) {
    case 13: return {1, 3};
    case 15: return {1, 5};
    case 31: return {3, 1};
    case 33: return {3, 3};
    case 51: return {5, 1};
    case 55: return {5, 5};
    default: break;
  }
  Exception::Verify(false, "unsupported type", __FILE__, __LINE__, 0);
  return {0, 0};
}

/// The 2-D connectivity of a connectivity number: 4 and 6 give 4; 8, 18, 26 and -1 give 8.
inline int GetConnectivity2d(int connectivity) {
  switch (connectivity) {
    case 4:
    case 6: return 4;
    case 8:
    case 18:
    case 26:
    case -1: return 8;
    default: break;
  }
  Exception::Verify(false, "unsupported connectivity type", __FILE__, __LINE__, 0);
  return 0;
}

/// The conversion code of a (source, destination) layout pair; C1B counts as C1 on both sides.
/// "Illegal input value" for a pair without a code.
inline int GetLayoutPairCode(int source, int destination) {
  const int src = source == C1B ? C1 : source;
  const int dst = destination == C1B ? C1 : destination;
  struct Pair {
    int src, dst, code;
  };
  static constexpr Pair kPairs[] = {
      {C1, C1, 0},    {C1, C3, 11},   {C1, C4, 14},  {C1, P3, 12},   {C1, P4, 15},
      {C2, C2, 2},    {C3, C1, 8},    {C3, C3, 3},   {C3, AC4, 13},  {C3, P3, 19},
      {C4, C1, 10},   {C4, C4, 4},    {C4, P4, 5},   {AC4, C1, 7},   {AC4, C3, 9},
      {AC4, AC4, 6},  {AC4, P4, 24},  {P3, C1, 17},  {P3, C3, 18},   {P3, P3, 16},
      {P4, C1, 21},   {P4, C4, 22},   {P4, P4, 20}};
  for (const Pair& pair : kPairs)
    if (pair.src == src && pair.dst == dst) return pair.code;
  Exception::Verify(false, "Illegal input value", __FILE__, __LINE__, 0);
  return 0;
}

namespace ndarray_detail {
struct TypeRange {
  bool known;
  double min, max;
};
inline TypeRange GetTypeRange(int type) {
  switch (type) {
    case ipp1u: return {true, 0.0, 1.0};
    case ipp8u: return {true, 0.0, 255.0};
    case ipp8s: return {true, -128.0, 127.0};
    case ipp16u: return {true, 0.0, 65535.0};
    case ipp16s: return {true, -32768.0, 32767.0};
    case ipp32u: return {true, 0.0, 4294967295.0};
    case ipp32s: return {true, -2147483648.0, 2147483647.0};
    case ipp32f:
    case ipp64f: return {true, 0.0, 1.0};
    default: break;
  }
  Exception::Verify(false, "unsupported type", __FILE__, __LINE__, 0);
  return {false, 0.0, 0.0};
}
}  // namespace ndarray_detail

/// Smallest value of an element type; floating-point and logical types range from 0 to 1.
/// "unsupported type" for the other codes.
inline double GetTypeMin(int type) { return ndarray_detail::GetTypeRange(type).min; }

/// Largest value of an element type; see GetTypeMin.
inline double GetTypeMax(int type) { return ndarray_detail::GetTypeRange(type).max; }

#endif
