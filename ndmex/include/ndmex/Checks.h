#ifndef NDMEX_CHECKS_H
#define NDMEX_CHECKS_H

// The argument checks a module makes before it touches host memory. Each refusal throws through
// Fail, so that Run reports it to the host with the text given here.
//
//     ndmex::CheckArgCount(nrhs, 2, 3, nlhs, 1);                 // 2 or 3 inputs, 1 output
//     ndmex::CheckRealNumeric(prhs[0], "A", {ndmex::kUInt8, ndmex::kDouble});
//     CVector2<int> extents = ndmex::Extents(prhs[0], "A");      // one int per host dimension
//
// Cost: once per call; each reads a handful of host fields.

#include <cstddef>
#include <cstdint>
#include <initializer_list>
#include <limits>
#include <string>

#include <mxbridge/mxbridge.h>
#include <ndarray/CVector2.h>
#include <ndmex/ClassId.h>
#include <ndmex/HostThread.h>
#include <ndmex/Run.h>

namespace ndmex {

/// Refuses an input count outside [minIn, maxIn] ("expected 2 to 3 inputs, got 1") and more
/// outputs than maxOut ("too many outputs: at most 1, asked for 2"). One output is always
/// allowed: the host asks for one even when the caller takes none.
inline void CheckArgCount(int nrhs, int minIn, int maxIn, int nlhs, int maxOut) {
  if (nrhs < minIn || nrhs > maxIn) {
    std::string text = "expected " + std::to_string(minIn);
    if (maxIn != minIn) text += " to " + std::to_string(maxIn);
    text += (maxIn == 1 ? " input, got " : " inputs, got ") + std::to_string(nrhs);
    Fail(text);
  }
  const int allowed = maxOut < 1 ? 1 : maxOut;
  if (nlhs > allowed) {
    Fail("too many outputs: at most " + std::to_string(allowed) + ", asked for " +
         std::to_string(nlhs));
  }
}

/// True when the array is a real, non-sparse array of one of the classes. Char, cell, struct and
/// function handles pass only when listed (a module lists numeric and logical classes).
inline bool IsRealNonSparse(const mxArray* array, std::initializer_list<int> classes) {
  CheckHostThread();
  if (array == nullptr || _mx2nd_IsSparse(array) || _mx2nd_IsComplex(array)) return false;
  const int id = _mx2nd_GetClassID(array);
  for (int allowed : classes)
    if (id == allowed) return true;
  return false;
}

/// The text CheckRealNumeric refuses the array with; `also`, when given, names a further form
/// the argument may take: "SE must be a strel object or a real non-sparse array of class ...".
/// The class is the host's name for it (ClassName: "cell", "struct", "strel", ...).
inline std::string RealNumericRefusal(const mxArray* array, const char* name,
                                      std::initializer_list<int> classes,
                                      const char* also = nullptr) {
  std::string text = std::string(name) + " must be a ";
  if (also != nullptr) text += std::string(also) + " or a ";
  text += "real non-sparse array of class ";
  std::size_t i = 0;
  for (int allowed : classes) {
    if (i > 0) text += (i + 1 == classes.size()) ? " or " : ", ";
    text += ClassName(allowed);
    ++i;
  }
  if (array == nullptr) {
    text += " (got nothing)";
  } else {
    text += " (got ";
    if (_mx2nd_IsSparse(array)) text += "sparse ";
    if (_mx2nd_IsComplex(array)) text += "complex ";
    text += ClassName(array);
    text += ")";
  }
  return text;
}

/// Refuses anything but a real, non-sparse array of the listed classes:
/// "A must be a real non-sparse array of class double, single or uint8 (got complex int32)".
inline void CheckRealNumeric(const mxArray* array, const char* name,
                             std::initializer_list<int> classes) {
  if (IsRealNonSparse(array, classes)) return;
  Fail(RealNumericRefusal(array, name, classes));
}

/// The number of elements, the product of the host's dimensions; 0 when any dimension is 0.
/// Refused ("A has too many elements (at most 2147483647)") when it does not fit in an int, the
/// arrays' index type.
inline int NumElements(const mxArray* array, const char* name) {
  CheckHostThread();
  const std::size_t ndim = _mx2nd_GetNumberOfDimensions(array);
  const mwSize* dims = _mx2nd_GetDimensions(array);
  constexpr std::uint64_t kMax = static_cast<std::uint64_t>(std::numeric_limits<int>::max());
  for (std::size_t k = 0; k < ndim; ++k)
    if (dims[k] == 0) return 0;
  std::uint64_t count = 1;
  for (std::size_t k = 0; k < ndim; ++k) {
    if (dims[k] > kMax || count > kMax / dims[k])
      Fail(std::string(name) + " has too many elements (at most " + std::to_string(kMax) + ")");
    count *= dims[k];
  }
  return static_cast<int>(count);
}

/// The host's dimensions as array extents, one per host dimension (the host gives at least two).
/// Refused when the element count or a dimension does not fit in an int ("A has a dimension too
/// large (at most 2147483647)"; an empty array may have one).
inline CVector2<int> Extents(const mxArray* array, const char* name) {
  CheckHostThread();
  NumElements(array, name);
  const std::size_t ndim = _mx2nd_GetNumberOfDimensions(array);
  if (ndim > static_cast<std::size_t>(std::numeric_limits<int>::max()))
    Fail(std::string(name) + " has too many dimensions");
  const mwSize* dims = _mx2nd_GetDimensions(array);
  CVector2<int> extents(static_cast<int>(ndim));
  for (std::size_t k = 0; k < ndim; ++k) {
    if (dims[k] > static_cast<std::uint64_t>(std::numeric_limits<int>::max()))
      Fail(std::string(name) + " has a dimension too large (at most " +
           std::to_string(std::numeric_limits<int>::max()) + ")");
    extents[static_cast<int>(k)] = static_cast<int>(dims[k]);
  }
  return extents;
}

/// True when the two arrays have the same dimensions, trailing ones ignored ([3 4] and [3 4 1]).
inline bool SameSize(const mxArray* a, const mxArray* b) {
  CheckHostThread();
  const std::size_t na = _mx2nd_GetNumberOfDimensions(a);
  const std::size_t nb = _mx2nd_GetNumberOfDimensions(b);
  const mwSize* da = _mx2nd_GetDimensions(a);
  const mwSize* db = _mx2nd_GetDimensions(b);
  const std::size_t n = na > nb ? na : nb;
  for (std::size_t k = 0; k < n; ++k) {
    const mwSize ea = k < na ? da[k] : 1;
    const mwSize eb = k < nb ? db[k] : 1;
    if (ea != eb) return false;
  }
  return true;
}

/// True when the two arrays have the same dimensions and class.
inline bool SameSizeAndClass(const mxArray* a, const mxArray* b) {
  CheckHostThread();
  return _mx2nd_GetClassID(a) == _mx2nd_GetClassID(b) && SameSize(a, b);
}

}  // namespace ndmex

#endif
