#ifndef NDMEX_OUTPUTS_H
#define NDMEX_OUTPUTS_H

// Output arrays for a module: made by the host, so that they go back to it as results. Make them
// before a concurrent run, on the host's thread (HostThread.h), and let the tasks fill them.
//
//     plhs[0] = ndmex::CreateOutputLike(prhs[0], ndmex::kDouble);   // zeros, A's dimensions
//     double* out = ndmex::Data<double>(plhs[0]);
//
// Store an output in plhs as soon as it is made: from then on the host frees it, whether the
// module returns or fails.
//
// Cost: CreateArray and CreateArrayLike clear the elements; CreateOutputLike, for large outputs,
// a few host calls whose result the host hands back without a further copy. A module that writes
// every element takes CreateUninitOutputLike: under GNU Octave its output is neither cleared nor
// copied on return, and the module's first write is the first touch of its memory.

#include <cstddef>
#include <cstdint>
#include <exception>
#include <initializer_list>
#include <new>

#include <mxbridge/mxbridge.h>
#include <ndarray/CVector2.h>
#include <ndmex/ClassId.h>
#include <ndmex/HostThread.h>
#include <ndmex/Run.h>

#if defined(__ELF__)
// The Octave host adapter's output maker (libmxoctave, linked into every module built for
// Octave): an array of the host's own, owned by its mex context, elements not set; null when it
// cannot make that class or shape. Weak: without the adapter (the stand-in host of the unit
// tests) its address is null and the outputs are made through the bridge.
extern "C" __attribute__((weak, visibility("default"))) mxArray* mxoctave_CreateUninitArray(
    std::uint64_t ndim, const std::uint64_t* dims, int classId);
#endif

namespace ndmex {

/// Most dimensions CreateArray takes.
constexpr int kMaxOutputDims = 64;

/// A real numeric array of the class and extents, its elements zero; the host's array.
/// "too many dimensions for an output (at most 64)" beyond kMaxOutputDims; std::bad_alloc when
/// the host has no memory for it.
inline mxArray* CreateArray(const CVector2<int>& extents, int classId) {
  CheckHostThread();
  const int n = extents.GetSize();
  if (n > kMaxOutputDims) Fail("too many dimensions for an output (at most 64)");
  mwSize dims[kMaxOutputDims];
  for (int k = 0; k < n; ++k) dims[k] = static_cast<mwSize>(extents[k]);
  mxArray* array = _mx2nd_CreateNumericArray(static_cast<mwSize>(n), dims, classId, false);
  if (array == nullptr) throw std::bad_alloc();
  return array;
}

/// A real numeric array of zeros of the class, with the host dimensions of `like` (any number).
inline mxArray* CreateArrayLike(const mxArray* like, int classId) {
  CheckHostThread();
  mxArray* array = _mx2nd_CreateNumericArray(_mx2nd_GetNumberOfDimensions(like),
                                             _mx2nd_GetDimensions(like), classId, false);
  if (array == nullptr) throw std::bad_alloc();
  return array;
}

/// Output elements below which CreateOutputLike leaves the output to CreateArrayLike.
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

// A 1 x n double row of the values; null when the host has no memory for it.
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
  if (function.get() == nullptr) return nullptr;
  mxArray* in[4] = {function.get(), nullptr, nullptr, nullptr};
  int count = 1;
  for (mxArray* arg : args) {
    if (arg == nullptr || count == 4) return nullptr;
    in[count++] = arg;
  }
  mxArray* out[1] = {nullptr};
  try {
    if (_mx2nd_CallFunction(1, out, count, in, "builtin") != 0) return nullptr;
  } catch (const std::exception&) {
    return nullptr;
  }
  return out[0];
}

}  // namespace detail

/// An output array of zeros of the class with the host dimensions of `like`. From
/// kOutputCopyLimit elements on, it is made by the host's own functions, called through
/// `builtin` so that no function of the user's shadows them: such an array goes back to the host
/// as it is, where one from CreateArrayLike is cleared when it is made and copied element by
/// element once more when the module returns it. The host's cheapest way is taken: `false` for
/// logical; for one-byte classes `false` of as many bytes, retyped by `typecast` (a block copy)
/// and shaped by `reshape` (no copy), since the host's `zeros` fills such classes element by
/// element; `zeros` for the others. The answer is checked (class, real, dimensions), and
/// CreateArrayLike serves instead whenever the host does not give what was asked, fails or
/// throws.
inline mxArray* CreateOutputLike(const mxArray* like, int classId) {
  CheckHostThread();
  const std::size_t ndim = _mx2nd_GetNumberOfDimensions(like);
  const mwSize* dims = _mx2nd_GetDimensions(like);
  // Small outputs: the copies are cheaper than the calls. The count saturates at the limit.
  std::uint64_t count = 1;
  for (std::size_t k = 0; k < ndim; ++k) {
    if (dims[k] == 0) return CreateArrayLike(like, classId);
    count = dims[k] >= kOutputCopyLimit ? kOutputCopyLimit : count * dims[k];
    if (count >= kOutputCopyLimit) count = kOutputCopyLimit;
  }
  if (count < kOutputCopyLimit || ndim > static_cast<std::size_t>(kMaxOutputDims))
    return CreateArrayLike(like, classId);

  double sizes[kMaxOutputDims];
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

/// An output of the class with the host dimensions of `like` whose elements are not set: the
/// module writes every one of them before it returns (an output left unwritten in part would
/// show stale memory; one abandoned by an error goes with the failed call). Under GNU Octave the
/// host adapter makes it (mxoctave_CreateUninitArray): an array Octave already owns, so it is
/// neither cleared nor copied on return, and large ones are advised to huge pages. Elsewhere (a
/// host without the adapter, Windows) it is CreateOutputLike's.
inline mxArray* CreateUninitOutputLike(const mxArray* like, int classId) {
  CheckHostThread();
#if defined(__ELF__)
  if (mxoctave_CreateUninitArray != nullptr) {
    static_assert(sizeof(mwSize) == sizeof(std::uint64_t), "the bridge's sizes are 64 bits wide");
    mxArray* out = mxoctave_CreateUninitArray(
        _mx2nd_GetNumberOfDimensions(like),
        reinterpret_cast<const std::uint64_t*>(_mx2nd_GetDimensions(like)), classId);
    if (out != nullptr) return out;
  }
#endif
  return CreateOutputLike(like, classId);
}

}  // namespace ndmex

#endif
