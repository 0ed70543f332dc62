#ifndef NDMEX_DATA_H
#define NDMEX_DATA_H

// Typed access to a host array's elements, and the dispatch from its class to a C++ element type.
//
//     ndmex::WithArrayType(_mx2nd_GetClassID(prhs[0]), "A", [&](auto zero) {
//       using T = decltype(zero);                    // unsigned char for logical and uint8
//       ArrayNT<T> image(CVector2<int>(0));
//       image.Wrap(ndmex::Data<T>(prhs[0]), ndmex::Extents(prhs[0], "A"));
//       ...
//     });
//
// Cost: a class test per call; the element pointer is the host's own, nothing is copied.

#include <cstdint>
#include <string>
#include <type_traits>

#include <ipprt/ippTypes.h>
#include <mxbridge/mxbridge.h>
#include <ndmex/Checks.h>
#include <ndmex/ClassId.h>
#include <ndmex/HostThread.h>
#include <ndmex/Run.h>

namespace ndmex {

/// The class whose elements are of type T: kDouble for double, kSingle for float, kLogical for
/// bool, and the integer class of T's size and signedness (kInt64 for both long and long long).
template <typename T>
constexpr int ClassOf() {
  using U = std::remove_cv_t<T>;
  if constexpr (std::is_same_v<U, double>) {
    return kDouble;
  } else if constexpr (std::is_same_v<U, float>) {
    return kSingle;
  } else if constexpr (std::is_same_v<U, bool>) {
    return kLogical;
  } else if constexpr (std::is_integral_v<U> && !std::is_same_v<U, char>) {
    constexpr int kSigned[] = {0, kInt8, kInt16, 0, kInt32, 0, 0, 0, kInt64};
    constexpr int kUnsigned[] = {0, kUInt8, kUInt16, 0, kUInt32, 0, 0, 0, kUInt64};
    return std::is_signed_v<U> ? kSigned[sizeof(U)] : kUnsigned[sizeof(U)];
  } else {
    static_assert(!std::is_same_v<U, U>, "no host class holds elements of this type");
    return 0;
  }
}

/// True when the elements of a class may be read as T: T's own class, and logical also as any
/// unsigned one-byte type (the host stores logical values as bytes of 0 and 1).
template <typename T>
constexpr bool ClassHolds(int classId) {
  using U = std::remove_cv_t<T>;
  if (classId == ClassOf<U>()) return true;
  return classId == kLogical && sizeof(U) == 1 && std::is_unsigned_v<U>;
}

/// The element storage of a real array as T; refused with "elements of class int32 read as
/// double" when the class does not hold T (see ClassHolds). Null for an empty array.
template <typename T>
T* Data(const mxArray* array) {
  CheckHostThread();
  const int classId = _mx2nd_GetClassID(array);
  if (!ClassHolds<T>(classId))
    Fail(std::string("elements of class ") + ClassName(classId) + " read as " +
         ClassName(ClassOf<T>()));
  return reinterpret_cast<T*>(_mx2nd_GetPr(array));
}

/// Calls f(T{}) with the element type of the class: bool for logical, the <cstdint> integers and
/// float/double; refuses any other class with "<name>: class <class> is not supported". Suits
/// plain loops over Data<T>; for ArrayNT, take WithArrayType.
template <class F>
decltype(auto) WithElementType(int classId, const char* name, F&& f) {
  switch (classId) {
    case kLogical: return f(bool{});
    case kDouble: return f(double{});
    case kSingle: return f(float{});
    case kInt8: return f(std::int8_t{});
    case kUInt8: return f(std::uint8_t{});
    case kInt16: return f(std::int16_t{});
    case kUInt16: return f(std::uint16_t{});
    case kInt32: return f(std::int32_t{});
    case kUInt32: return f(std::uint32_t{});
    case kInt64: return f(std::int64_t{});
    case kUInt64: return f(std::uint64_t{});
    default: break;
  }
  Fail(std::string(name) + ": class " + ClassName(classId) + " is not supported");
}

/// Calls f(T{}) with an element type that ArrayNT<T>, VectorNT<T> and Data<T> all take: unsigned
/// char for logical (0 or 1 per byte) and uint8, the runtime's 64-bit types (Ipp64s, Ipp64u) for
/// int64 and uint64, and otherwise what WithElementType passes. Refuses any other class with
/// "<name>: class <class> is not supported".
template <class F>
decltype(auto) WithArrayType(int classId, const char* name, F&& f) {
  switch (classId) {
    case kLogical: return f(static_cast<unsigned char>(0));
    case kDouble: return f(double{});
    case kSingle: return f(float{});
    case kInt8: return f(static_cast<signed char>(0));
    case kUInt8: return f(static_cast<unsigned char>(0));
    case kInt16: return f(short{});
    case kUInt16: return f(static_cast<unsigned short>(0));
    case kInt32: return f(int{});
    case kUInt32: return f(0u);
    case kInt64: return f(Ipp64s{});
    case kUInt64: return f(Ipp64u{});
    default: break;
  }
  Fail(std::string(name) + ": class " + ClassName(classId) + " is not supported");
}

/// The value of a real scalar of any numeric or logical class, as a double; "<name> must be a
/// real scalar" otherwise. 64-bit integers beyond 2^53 round to the nearest double.
inline double ScalarValue(const mxArray* array, const char* name) {
  CheckHostThread();
  if (!IsRealNonSparse(array, {kDouble, kSingle, kLogical, kInt8, kUInt8, kInt16, kUInt16, kInt32,
                               kUInt32, kInt64, kUInt64}) ||
      NumElements(array, name) != 1) {
    Fail(std::string(name) + " must be a real scalar");
  }
  return WithElementType(_mx2nd_GetClassID(array), name, [&](auto zero) {
    return static_cast<double>(*Data<decltype(zero)>(array));
  });
}

}  // namespace ndmex

#endif
