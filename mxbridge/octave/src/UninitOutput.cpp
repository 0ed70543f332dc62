// mxoctave_CreateUninitArray: a module output that Octave owns from the start, its elements left
// for the module to write. Octave copies an array made by mxCreateNumericArray (or its Uninit
// form) into a fresh zero-filled array of its own when the module returns it; an array it already
// owns (a result of mexCallMATLAB) goes back as it is. So the storage is made here the way Octave's
// own Array<T> makes it (its allocator, its constructor from a pointer) without clearing it, and
// is wrapped as an octave_value in an mxArray: Octave takes the value of such an array as it is.
// The answer is kept by a 1 x 1 cell made by mxCreateCellMatrix, which the mex context owns and
// deletes, with its element, when the call ends: after Octave has taken the module's outputs as
// values on success, and on an error. Nobody else holds the storage, so the module may write
// through its data. (Passing the wrapper through `builtin ("full", x)` also gives an mxArray of
// the context, at the cost of two function look-ups, about 4 us a call.) The module's first
// write is the first touch of the pages; blocks of kHugeAdviceBytes and more are advised to huge
// pages on their 2 MiB-aligned interior.
//
// These are Octave's internals (oct.h, mxarray.h), not the mex API: Octave 7 has them (the public
// mxArray (bool, const octave_value&) and Array<T> (T*, dim_vector, allocator)), Octave 6 lacks
// them; the allocator is taken from Array<T> itself, so a build configured with the PMR allocator
// gets its own. Dimensions are set here, before wrapping: mxSetDimensions and the like would turn
// the answer back into an array that is copied on return.
//
// The guard: MXOCTAVE_UNSET_OUTPUTS (set by the build from the version mkoctfile reports, see
// CMakeLists.txt; by default from the headers' version: on for Octave 7, the versions this is
// known to work with) decides whether the internals are used at all. Without them, and in an
// Octave process whose major version is not the headers' one (checked once, at the first call),
// the function answers null and the caller's copied path serves.
#include <cstddef>
#include <cstdint>
#include <cstdlib>
#include <limits>
#include <memory>
#include <string>

#include <sys/mman.h>

#include <octave/version.h>

#if !defined(MXOCTAVE_UNSET_OUTPUTS)
#define MXOCTAVE_UNSET_OUTPUTS (OCTAVE_MAJOR_VERSION == 7)
#endif
#if MXOCTAVE_UNSET_OUTPUTS && OCTAVE_MAJOR_VERSION < 7
#error "outputs Octave owns from the start need Octave 7 or later (its mxArray and Array<T> constructors)"
#endif

#include <oct.h>
#if MXOCTAVE_UNSET_OUTPUTS
#include <mxarray.h>
#endif
#include <mexproto.h>

#define MXOCTAVE_API extern "C" __attribute__((visibility("default")))

namespace {

#if MXOCTAVE_UNSET_OUTPUTS

// Whether the Octave running this process has the headers' major version ("GNU Octave, version
// 7.3.0" ...): an adapter loaded into another one must not use its internals.
bool RunsTheHeadersVersion() {
  const std::string text = octave_name_version_and_copyright();
  const std::string::size_type at = text.find("version ");
  if (at == std::string::npos) return false;
  return std::strtol(text.c_str() + at + 8, nullptr, 10) == OCTAVE_MAJOR_VERSION;
}

// Blocks from this size on are advised to huge pages (their interior holds at least one).
constexpr std::size_t kHugeAdviceBytes = std::size_t{4} << 20;
constexpr std::uintptr_t kHugePage = std::uintptr_t{2} << 20;

template <typename>
struct AllocatorOf;
template <typename T, typename Alloc>
struct AllocatorOf<Array<T, Alloc>> {
  using type = Alloc;
};

void AdviseHugePages(void* data, std::size_t bytes) {
  if (bytes < kHugeAdviceBytes) return;
  const auto begin = reinterpret_cast<std::uintptr_t>(data);
  const std::uintptr_t first = (begin + kHugePage - 1) & ~(kHugePage - 1);
  const std::uintptr_t last = (begin + bytes) & ~(kHugePage - 1);
  if (last > first) madvise(reinterpret_cast<void*>(first), last - first, MADV_HUGEPAGE);
}

// An octave_value holding an N-D array of Octave's class NDArrayT whose elements are not set.
template <typename NDArrayT>
octave_value Uninitialised(const dim_vector& dv) {
  using Base = Array<typename NDArrayT::element_type>;
  using T = typename Base::element_type;
  using Alloc = typename AllocatorOf<Base>::type;
  Alloc allocator;
  const std::size_t count = static_cast<std::size_t>(dv.safe_numel());
  T* data = std::allocator_traits<Alloc>::allocate(allocator, count);
  AdviseHugePages(data, count * sizeof(T));
  try {
    return octave_value(NDArrayT(Base(data, dv, allocator)));
  } catch (...) {
    std::allocator_traits<Alloc>::deallocate(allocator, data, count);
    throw;
  }
}

octave_value Uninitialised(int classId, const dim_vector& dv) {
  switch (classId) {
    case mxLOGICAL_CLASS: return Uninitialised<boolNDArray>(dv);
    case mxDOUBLE_CLASS: return Uninitialised<NDArray>(dv);
    case mxSINGLE_CLASS: return Uninitialised<FloatNDArray>(dv);
    case mxINT8_CLASS: return Uninitialised<int8NDArray>(dv);
    case mxUINT8_CLASS: return Uninitialised<uint8NDArray>(dv);
    case mxINT16_CLASS: return Uninitialised<int16NDArray>(dv);
    case mxUINT16_CLASS: return Uninitialised<uint16NDArray>(dv);
    case mxINT32_CLASS: return Uninitialised<int32NDArray>(dv);
    case mxUINT32_CLASS: return Uninitialised<uint32NDArray>(dv);
    case mxINT64_CLASS: return Uninitialised<int64NDArray>(dv);
    case mxUINT64_CLASS: return Uninitialised<uint64NDArray>(dv);
    default: return octave_value();
  }
}

#endif  // MXOCTAVE_UNSET_OUTPUTS

}  // namespace

// A real numeric or logical array of the class and dimensions whose elements the caller writes,
// owned by the mex context; null for any other class, dimensions beyond the host's index type, or
// where the guard above leaves the internals unused (the caller then makes its output another
// way). A failing host call ends the module call as
// the host's error does.
MXOCTAVE_API mxArray* mxoctave_CreateUninitArray(std::uint64_t ndim, const std::uint64_t* dims,
                                                 int classId) {
#if MXOCTAVE_UNSET_OUTPUTS
  static const bool usable = RunsTheHeadersVersion();
  if (!usable) return nullptr;
  const std::uint64_t largest = static_cast<std::uint64_t>(std::numeric_limits<octave_idx_type>::max());
  dim_vector dv = dim_vector::alloc(ndim < 2 ? 2 : static_cast<int>(ndim));
  if (ndim > static_cast<std::uint64_t>(std::numeric_limits<int>::max())) return nullptr;
  for (int k = 0; k < dv.ndims(); ++k) {
    const std::uint64_t extent = static_cast<std::uint64_t>(k) < ndim ? dims[k] : 1;
    if (extent > largest) return nullptr;
    dv(k) = static_cast<octave_idx_type>(extent);
  }
  dv.chop_trailing_singletons();
  const octave_value value = Uninitialised(classId, dv);
  if (value.is_undefined()) return nullptr;
  // The storage is shared with `value` until this scope ends: the answer's data is written only
  // after that, by the caller. The answer is kept by a 1 x 1 cell of the mex context, which
  // deletes it when the context ends: after the host has taken the module's outputs as values,
  // or on an error.
  mxArray* keeper = mxCreateCellMatrix(1, 1);
  if (keeper == nullptr) return nullptr;
  mxArray* answer = new mxArray(true, value);
  mxSetCell(keeper, 0, answer);
  return answer;
#else
  static_cast<void>(ndim);
  static_cast<void>(dims);
  static_cast<void>(classId);
  return nullptr;
#endif
}
