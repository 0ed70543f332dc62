#ifndef NDMEX_MEXMODULE_H
#define NDMEX_MEXMODULE_H

// The module boundary of the example modules: one place that turns every failure into the host's
// error, and the argument checks every module makes before it touches host memory. Only our own
// headers are included; the host is reached through the bridge alone.
//
//     void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
//       ndmex::Run([&] {
//         ndmex::CheckArgCount(nrhs, 1, 1, nlhs, 1);
//         ndmex::CheckRealNumeric(prhs[0], "A", {ndmex::kDouble});
//         CVector2<int> extents = ndmex::Extents(prhs[0], "A");
//         ...
//       });
//     }
//
// Cost: the checks run once per call and read a handful of host fields; nothing here sits on a
// per-element path.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <initializer_list>
#include <limits>
#include <new>
#include <string>

#include <blockpar/blockpar.h>
#include <mxbridge/mxbridge.h>
#include <ndarray/ndarray.h>

namespace ndmex {

// The host's class IDs (the bridge passes them through as ints).
enum ClassId : int {
  kCell = 1,
  kStruct = 2,
  kLogical = 3,
  kChar = 4,
  kDouble = 6,
  kSingle = 7,
  kInt8 = 8,
  kUInt8 = 9,
  kInt16 = 10,
  kUInt16 = 11,
  kInt32 = 12,
  kUInt32 = 13,
  kInt64 = 14,
  kUInt64 = 15,
  kFunctionHandle = 16
};

// The text reported for a failed allocation and for any failure that carries no text of ours.
constexpr const char* kOutOfMemoryText = "out of memory";
constexpr const char* kInternalErrorText = "internal error";

// Longest message passed to the host, terminating zero included; longer texts are cut.
constexpr std::size_t kMessageCapacity = 2048;

/// Throws what Run reports with exactly `text`: the way a module refuses its arguments.
[[noreturn]] inline void Fail(const std::string& text) {
  throw Exception(text.c_str(), 0);
}

namespace detail {

inline void CopyText(const char* text, char (&buffer)[kMessageCapacity]) {
  std::size_t length = std::strlen(text);
  if (length >= kMessageCapacity) length = kMessageCapacity - 1;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

}  // namespace detail

/// Runs the module's body. An Exception is reported with its exact message, std::bad_alloc with
/// kOutOfMemoryText, another std::exception with its own text (the host's own error, raised by a
/// host call inside the body, keeps its text that way) and anything else with kInternalErrorText.
/// The text is copied into a local buffer and the host's error call is made after every catch
/// block has been left: the host unwinds the module call by its own means, which must not start
/// inside a handler of ours.
template <class Body>
void Run(Body&& body) {
  char message[kMessageCapacity];
  try {
    body();
    return;
  } catch (const Exception& e) {
    const std::uint64_t length = e.GetErrMessageLength();
    if (length < kMessageCapacity) {
      e.GetErrMessage(message);
    } else {
      try {
        detail::CopyText(e.GetErrMessage().c_str(), message);
      } catch (...) {
        detail::CopyText(kOutOfMemoryText, message);
      }
    }
  } catch (const std::bad_alloc&) {
    detail::CopyText(kOutOfMemoryText, message);
  } catch (const std::exception& e) {
    detail::CopyText(e.what(), message);
  } catch (...) {
    detail::CopyText(kInternalErrorText, message);
  }
  _mx2nd_ErrMsgTxt(message);
}

/// The host's name of a class ID ("double", "uint8", ...); "unknown" for any other.
inline const char* ClassName(int classId) {
  switch (classId) {
    case kCell: return "cell";
    case kStruct: return "struct";
    case kLogical: return "logical";
    case kChar: return "char";
    case kDouble: return "double";
    case kSingle: return "single";
    case kInt8: return "int8";
    case kUInt8: return "uint8";
    case kInt16: return "int16";
    case kUInt16: return "uint16";
    case kInt32: return "int32";
    case kUInt32: return "uint32";
    case kInt64: return "int64";
    case kUInt64: return "uint64";
    case kFunctionHandle: return "function_handle";
    default: return "unknown";
  }
}

inline const char* ClassName(const mxArray* array) { return ClassName(_mx2nd_GetClassID(array)); }

/// Refuses an input count outside [minIn, maxIn] and more outputs than maxOut (one output is
/// always allowed: the host asks for one even when the caller takes none).
inline void CheckArgCount(int nrhs, int minIn, int maxIn, int nlhs, int maxOut) {
  if (nrhs < minIn || nrhs > maxIn) {
    std::string text = "expected " + std::to_string(minIn);
    if (maxIn != minIn) text += " to " + std::to_string(maxIn);
    text += (maxIn == 1 ? " input, got " : " inputs, got ") + std::to_string(nrhs);
    Fail(text);
  }
  if (nlhs > (maxOut < 1 ? 1 : maxOut)) {
    Fail("too many outputs: at most " + std::to_string(maxOut < 1 ? 1 : maxOut) + ", asked for " +
         std::to_string(nlhs));
  }
}

/// True when the array is a real, non-sparse array of one of the classes (logical counts as a
/// class here, char and containers never pass since they are not listed).
inline bool IsRealNonSparse(const mxArray* array, std::initializer_list<int> classes) {
  if (array == nullptr || _mx2nd_IsSparse(array) || _mx2nd_IsComplex(array)) return false;
  const int id = _mx2nd_GetClassID(array);
  for (int allowed : classes)
    if (id == allowed) return true;
  return false;
}

/// Refuses anything but a real, non-sparse array of the listed classes:
/// "<name> must be a real non-sparse array of class double, single or uint8 (got int32)".
inline void CheckRealNumeric(const mxArray* array, const char* name,
                             std::initializer_list<int> classes) {
  if (IsRealNonSparse(array, classes)) return;
  std::string text = std::string(name) + " must be a real non-sparse array of class ";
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
  Fail(text);
}

/// The number of elements: the product of the host's dimensions, refused when it does not fit in
/// a 32-bit int (the arrays' index type).
inline int NumElements(const mxArray* array, const char* name) {
  const std::size_t ndim = _mx2nd_GetNumberOfDimensions(array);
  const mwSize* dims = _mx2nd_GetDimensions(array);
  std::uint64_t count = 1;
  bool empty = false;
  for (std::size_t k = 0; k < ndim; ++k) {
    if (dims[k] == 0) empty = true;
  }
  if (empty) return 0;
  for (std::size_t k = 0; k < ndim; ++k) {
    if (dims[k] > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) ||
        count > static_cast<std::uint64_t>(std::numeric_limits<int>::max()) / dims[k]) {
      Fail(std::string(name) + " has too many elements (at most " +
           std::to_string(std::numeric_limits<int>::max()) + ")");
    }
    count *= dims[k];
  }
  return static_cast<int>(count);
}

/// The host's dimensions as array extents, one per host dimension (at least two); refused when a
/// dimension or the element count does not fit in a 32-bit int.
inline CVector2<int> Extents(const mxArray* array, const char* name) {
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

/// True when the two arrays have the same dimensions (trailing ones ignored).
inline bool SameSize(const mxArray* a, const mxArray* b) {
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
  return _mx2nd_GetClassID(a) == _mx2nd_GetClassID(b) && SameSize(a, b);
}

/// A real numeric array of the class and extents, its elements zero; the host's array.
inline mxArray* CreateArray(const CVector2<int>& extents, int classId) {
  const int n = extents.GetSize();
  mwSize dims[64];
  if (n > 64) Fail("too many dimensions for an output (at most 64)");
  for (int k = 0; k < n; ++k) dims[k] = static_cast<mwSize>(extents[k]);
  mxArray* array = _mx2nd_CreateNumericArray(static_cast<mwSize>(n), dims, classId, false);
  if (array == nullptr) throw std::bad_alloc();
  return array;
}

/// A real numeric array with the host dimensions of `like` (any count of them).
inline mxArray* CreateArrayLike(const mxArray* like, int classId) {
  mxArray* array = _mx2nd_CreateNumericArray(_mx2nd_GetNumberOfDimensions(like),
                                             _mx2nd_GetDimensions(like), classId, false);
  if (array == nullptr) throw std::bad_alloc();
  return array;
}

// Output elements below which CreateOutputLike leaves the output to CreateArrayLike.
constexpr std::uint64_t kOutputCopyLimit = 1u << 14;

namespace detail {

// A host array owned by the module until released; destroyed otherwise.
class HostArray {
public:
  explicit HostArray(mxArray* array = nullptr) : array_(array) {}
  HostArray(const HostArray&) = delete;
  HostArray& operator=(const HostArray&) = delete;
  ~HostArray() {
    if (array_ != nullptr) _mx2nd_DestroyArray(array_);
  }
  mxArray* get() const { return array_; }
  mxArray* release() {
    mxArray* array = array_;
    array_ = nullptr;
    return array;
  }

private:
  mxArray* array_;
};

// A 1 x n double row of the values.
inline mxArray* DoubleRow(const double* values, std::size_t n) {
  const mwSize shape[2] = {1, static_cast<mwSize>(n)};
  mxArray* row = _mx2nd_CreateNumericArray(2, shape, kDouble, false);
  if (row == nullptr) return nullptr;
  double* out = _mx2nd_GetPr(row);
  for (std::size_t k = 0; k < n; ++k) out[k] = values[k];
  return row;
}

// The host's builtin(name, args...), its one answer; null when an argument is missing or the
// call fails (a host without such a function may also throw: that counts as a failure too). The
// arguments stay the caller's.
inline mxArray* CallBuiltin(const char* name, std::initializer_list<mxArray*> args) {
  HostArray function(_mx2nd_CreateString(name));
  mxArray* in[4] = {function.get(), nullptr, nullptr, nullptr};
  int count = 1;
  for (mxArray* arg : args) {
    if (arg == nullptr || count == 4) return nullptr;
    in[count++] = arg;
  }
  mxArray* out[1] = {nullptr};
  if (function.get() == nullptr) return nullptr;
  try {
    if (_mx2nd_CallFunction(1, out, count, in, "builtin") != 0) return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
  return out[0];
}

}  // namespace detail

/// An output array of zeros of the class with the host dimensions of `like`, made by the host's
/// own functions (called through `builtin`, so that no function of the user's shadows them).
/// Such an array goes back to the host as it is, where one from CreateArrayLike is cleared when it
/// is made and copied element by element once more when the module returns it: for large outputs
/// that is most of a cheap module's time. The host's cheapest way is taken: `false` for logical;
/// for one-byte classes `false` of as many bytes, retyped by `typecast` (a block copy) and shaped
/// by `reshape` (no copy), since the host's `zeros` fills such classes element by element; `zeros`
/// for the others. The answer is checked (class, real, dimensions) and CreateArrayLike serves
/// instead when the host does not give what was asked.
inline mxArray* CreateOutputLike(const mxArray* like, int classId) {
  const std::size_t ndim = _mx2nd_GetNumberOfDimensions(like);
  const mwSize* dims = _mx2nd_GetDimensions(like);
  // Small outputs: the copies are cheaper than the calls.
  std::uint64_t count = 1;
  for (std::size_t k = 0; k < ndim; ++k) {
    if (dims[k] == 0) return CreateArrayLike(like, classId);
    count = dims[k] >= kOutputCopyLimit ? kOutputCopyLimit : count * dims[k];
    if (count >= kOutputCopyLimit) count = kOutputCopyLimit;
  }
  if (count < kOutputCopyLimit || ndim > 64) return CreateArrayLike(like, classId);

  double sizes[64];
  double elements = 1;
  for (std::size_t k = 0; k < ndim; ++k) {
    sizes[k] = static_cast<double>(dims[k]);
    elements *= sizes[k];
  }
  detail::HostArray shape(detail::DoubleRow(sizes, ndim));
  detail::HostArray made([&]() -> mxArray* {
    if (classId == kLogical) return detail::CallBuiltin("false", {shape.get()});
    detail::HostArray type(_mx2nd_CreateString(ClassName(classId)));
    if (classId != kUInt8 && classId != kInt8)
      return detail::CallBuiltin("zeros", {shape.get(), type.get()});
    const double flatSize[2] = {elements, 1};
    detail::HostArray flatShape(detail::DoubleRow(flatSize, 2));
    detail::HostArray bytes(detail::CallBuiltin("false", {flatShape.get()}));
    detail::HostArray typed(detail::CallBuiltin("typecast", {bytes.get(), type.get()}));
    return detail::CallBuiltin("reshape", {typed.get(), shape.get()});
  }());
  mxArray* out = made.get();
  if (out != nullptr && _mx2nd_GetClassID(out) == classId && !_mx2nd_IsSparse(out) &&
      !_mx2nd_IsComplex(out) && _mx2nd_GetNumberOfDimensions(out) == ndim) {
    const mwSize* got = _mx2nd_GetDimensions(out);
    bool same = true;
    for (std::size_t k = 0; k < ndim; ++k) same = same && got[k] == dims[k];
    if (same) return made.release();
  }
  return CreateArrayLike(like, classId);
}

/// The element storage of a real array, typed by the caller (who checked the class).
template <typename T>
T* Data(const mxArray* array) {
  return reinterpret_cast<T*>(_mx2nd_GetPr(array));
}

/// The value of a real scalar of any numeric or logical class, as a double; "<name> must be a
/// real scalar" otherwise.
inline double ScalarValue(const mxArray* array, const char* name) {
  if (!IsRealNonSparse(array, {kDouble, kSingle, kLogical, kInt8, kUInt8, kInt16, kUInt16, kInt32,
                               kUInt32, kInt64, kUInt64}) ||
      NumElements(array, name) != 1) {
    Fail(std::string(name) + " must be a real scalar");
  }
  const void* p = _mx2nd_GetPr(array);
  switch (_mx2nd_GetClassID(array)) {
    case kDouble: return *static_cast<const double*>(p);
    case kSingle: return *static_cast<const float*>(p);
    case kLogical: return *static_cast<const bool*>(p) ? 1.0 : 0.0;
    case kInt8: return *static_cast<const std::int8_t*>(p);
    case kUInt8: return *static_cast<const std::uint8_t*>(p);
    case kInt16: return *static_cast<const std::int16_t*>(p);
    case kUInt16: return *static_cast<const std::uint16_t*>(p);
    case kInt32: return *static_cast<const std::int32_t*>(p);
    case kUInt32: return *static_cast<const std::uint32_t*>(p);
    case kInt64: return static_cast<double>(*static_cast<const std::int64_t*>(p));
    default: return static_cast<double>(*static_cast<const std::uint64_t*>(p));
  }
}

/// Calls f(T{}) with the element type of the class: bool for logical, the fixed-width integers
/// and float/double; refuses any other class with "<name>: class <class> is not supported".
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

}  // namespace ndmex

#endif
