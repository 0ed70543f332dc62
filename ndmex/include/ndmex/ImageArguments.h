#ifndef NDMEX_IMAGEARGUMENTS_H
#define NDMEX_IMAGEARGUMENTS_H

// Readers of the arguments that image modules share: a host array as an ArrayNT view, a
// neighbourhood of any class as a 0/1 byte mask fitted to an image, a dimension vector, and a
// structuring element (a neighbourhood, or a strel object read through the host's methods).
//
//     const CVector2<int> extents = ndmex::Extents(prhs[0], "A");
//     const ArrayNT<unsigned char> nhood = ndmex::ReadNeighbourhood(prhs[1], "NHOOD", extents);
//     ndmex::WithArrayType(_mx2nd_GetClassID(prhs[0]), "A", [&](auto zero) {
//       using T = decltype(zero);
//       const ArrayNT<T> image = ndmex::ArrayView<T>(prhs[0], "A");   // the host's memory
//       ...
//     });
//
// Like every toolkit function that calls the host, they refuse a worker thread in debug builds
// (HostThread.h): read the arguments before a concurrent run.
//
// Cost: ArrayView wraps without copying; ReadNeighbourhood reads the neighbourhood once to check
// it and copies the part that can reach inside the image; ReadDims reads DIMS once;
// ReadStructuringElement makes a few host calls per part of a strel object (none for an array).

#include <cmath>
#include <cstdint>
#include <initializer_list>
#include <string>
#include <utility>
#include <vector>

#include <mxbridge/mxbridge.h>
#include <ndarray/ndarray.h>
#include <ndmex/Checks.h>
#include <ndmex/ClassId.h>
#include <ndmex/Data.h>
#include <ndmex/HostThread.h>
#include <ndmex/Run.h>

namespace ndmex {

/// The elements of a real host array as an ArrayNT<T> of its host extents (Extents), sharing the
/// host's memory, which the view never frees. T is a type the class holds (Data<T>), such as
/// WithArrayType passes.
template <typename T>
ArrayNT<T> ArrayView(const mxArray* array, const char* name) {
  CheckHostThread();
  const CVector2<int> extents = Extents(array, name);
  ArrayNT<T> view(CVector2<int>(0));
  view.Wrap(Data<T>(array), extents);
  return view;
}

namespace detail {

// The window of a neighbourhood-shaped view that can reach inside an image of the extents, set as
// the view's ROI, and the extents of the packed copy (the image's dimension count): per dimension
// of the image the subscripts within reach of the centre c = (size - 1) / 2, beyond them the
// centre slice. False (nothing set) when the view or the image is empty.
template <typename T>
bool FitWindow(ArrayNT<T>& view, const CVector2<int>& image, CVector2<int>& extents) {
  const int nd = image.GetSize();
  bool none = view.GetNumRoiEl() == 0;
  for (int d = 0; d < nd; ++d) none = none || image[d] == 0;
  extents = CVector2<int>(nd);
  for (int d = 0; d < nd; ++d) extents[d] = 0;
  if (none) return false;
  if (view.GetDimsNum() < nd) view.ExtendDimension(nd);
  const int hd = view.GetDimsNum();
  CVector2<int> starts(hd), sizes(hd);
  for (int d = 0; d < hd; ++d) {
    const std::int64_t size = view.GetDim(d);
    const std::int64_t c = (size - 1) / 2;
    if (d < nd) {
      const std::int64_t lo = c - (image[d] - 1) > 0 ? c - (image[d] - 1) : 0;
      const std::int64_t hi = c + image[d] < size ? c + image[d] : size;
      starts[d] = static_cast<int>(lo);
      sizes[d] = extents[d] = static_cast<int>(hi - lo);
    } else {
      starts[d] = static_cast<int>(c);
      sizes[d] = 1;
    }
  }
  view.SetRoi(starts, sizes);
  return true;
}

}  // namespace detail

/// A neighbourhood argument (a real array of 0s and 1s of any numeric or logical class; "<name>
/// must contain only 0s and 1s" otherwise) as a 0/1 byte mask for an image of the extents. The
/// mask has the image's dimension count: a dimension of the neighbourhood beyond the image's is
/// taken at its centre slice, (size - 1) / 2, since the image has extent 1 there and only that
/// slice reaches inside; a missing one has extent 1. Each dimension is cropped to the members
/// whose offset from the centre is below the image's extent (no other member reaches inside);
/// the crop keeps the centre at (size - 1) / 2 of the cropped size. An empty neighbourhood, or
/// an empty image, gives a mask without elements.
inline ArrayNT<unsigned char> ReadNeighbourhood(const mxArray* nhood, const char* name,
                                                const CVector2<int>& image) {
  CheckHostThread();
  ArrayNT<unsigned char> mask(CVector2<int>(0));
  WithArrayType(_mx2nd_GetClassID(nhood), name, [&](auto zero) {
    using T = decltype(zero);
    ArrayNT<T> view = ArrayView<T>(nhood, name);
    const T* values = view.GetOriginPtr();
    const int total = view.GetNumRoiEl();
    for (int i = 0; i < total; ++i) {
      if (values[i] != T(0) && values[i] != T(1))
        Fail(std::string(name) + " must contain only 0s and 1s");
    }
    CVector2<int> extents(0);
    if (!detail::FitWindow(view, image, extents)) {
      mask.Init(ipp8u, extents);
      return;
    }
    mask.Init(ipp8u, extents);
    // The view's walk visits the window in the packed mask's own order.
    unsigned char* out = mask.GetOriginPtr();
    const T* origin = view.GetOriginPtr();
    for (Strider s = view.GetStrider(); !s.isEnd(); ++s)
      *out++ = origin[s.GetCurrentIndex()] != T(0);
  });
  return mask;
}

/// The heights of a non-flat neighbourhood (a real double array of the neighbourhood's size) cut
/// to the window ReadNeighbourhood keeps of that neighbourhood for an image of the extents, so
/// that mask and heights match element for element.
inline ArrayNT<double> ReadHeights(const mxArray* heights, const char* name,
                                   const CVector2<int>& image) {
  CheckHostThread();
  CheckRealNumeric(heights, name, {kDouble});
  ArrayNT<double> view = ArrayView<double>(heights, name);
  ArrayNT<double> out(CVector2<int>(0));
  CVector2<int> extents(0);
  if (!detail::FitWindow(view, image, extents)) {
    out.Init(ipp64f, extents);
    return out;
  }
  out.Init(ipp64f, extents);
  double* to = out.GetOriginPtr();
  const double* origin = view.GetOriginPtr();
  for (Strider s = view.GetStrider(); !s.isEnd(); ++s) *to++ = origin[s.GetCurrentIndex()];
  return out;
}

/// DIMS: a real non-sparse vector of non-negative integers of any numeric class, as 64-bit
/// values. Refused in the host's words: "dimension vector DIMS must be a real vector of
/// non-negative integers" (another class, complex, sparse, not a vector), "dimension vector DIMS
/// must not be empty", "dimension vector DIMS must contain integers from 0 to 4.6e18" (a negative
/// or fractional value, NaN, or one above about 2^62: products of them are capped there and stay
/// in range).
inline std::vector<std::int64_t> ReadDims(const mxArray* array) {
  CheckHostThread();
  const char* text = "dimension vector DIMS must be a real vector of non-negative integers";
  if (!IsRealNonSparse(array, {kDouble, kSingle, kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32,
                               kInt64, kUInt64}))
    Fail(text);
  const std::size_t ndim = _mx2nd_GetNumberOfDimensions(array);
  const mwSize* sizes = _mx2nd_GetDimensions(array);
  std::size_t longSides = 0;
  for (std::size_t k = 0; k < ndim; ++k)
    if (sizes[k] != 1) ++longSides;
  const int count = NumElements(array, "DIMS");
  if (count == 0) Fail("dimension vector DIMS must not be empty");
  if (longSides > 1) Fail(text);
  std::vector<std::int64_t> dims(static_cast<std::size_t>(count));
  WithElementType(_mx2nd_GetClassID(array), "DIMS", [&](auto zero) {
    using T = decltype(zero);
    const T* values = Data<T>(array);
    for (int i = 0; i < count; ++i) {
      const double v = static_cast<double>(values[i]);
      if (!(v >= 0 && v <= 4.6e18) || v != std::floor(v))
        Fail("dimension vector DIMS must contain integers from 0 to 4.6e18");
      dims[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(v);
    }
  });
  return dims;
}

/// A host array owned by the module: destroyed with its owner unless released. Moves, never
/// copies.
class OwnedArray {
public:
  /// Takes `array` (null: owns nothing).
  explicit OwnedArray(mxArray* array = nullptr) : array_(array) {}
  /// Takes the other's array; the other then owns nothing.
  OwnedArray(OwnedArray&& other) noexcept : array_(other.array_) { other.array_ = nullptr; }
  /// Destroys the array held, then takes the other's.
  OwnedArray& operator=(OwnedArray&& other) noexcept {
    if (this != &other) {
      Reset();
      array_ = other.array_;
      other.array_ = nullptr;
    }
    return *this;
  }
  OwnedArray(const OwnedArray&) = delete;
  OwnedArray& operator=(const OwnedArray&) = delete;
  ~OwnedArray() { Reset(); }
  /// The array held, still owned here (null when none).
  mxArray* get() const { return array_; }

private:
  void Reset() {
    if (array_ != nullptr) _mx2nd_DestroyArray(array_);
    array_ = nullptr;
  }
  mxArray* array_;
};

/// The host's function `name` called with the arguments (a method of their class when they are
/// objects), its one answer, now the module's. A failed call, or one without an answer, is
/// refused: "<what>: the host's <name> failed" (the host's own error, when it raises one through
/// the bridge as an exception, keeps its text).
inline OwnedArray CallHost(const char* name, std::initializer_list<const mxArray*> args,
                           const char* what) {
  CheckHostThread();
  mxArray* in[4] = {nullptr, nullptr, nullptr, nullptr};
  int count = 0;
  for (const mxArray* arg : args) {
    if (count == 4) Fail(std::string(what) + ": too many arguments for the host's " + name);
    in[count++] = const_cast<mxArray*>(arg);
  }
  mxArray* out[1] = {nullptr};
  if (_mx2nd_CallFunction(1, out, count, in, name) != 0 || out[0] == nullptr) {
    if (out[0] != nullptr) _mx2nd_DestroyArray(out[0]);
    Fail(std::string(what) + ": the host's " + name + " failed");
  }
  return OwnedArray(out[0]);
}

/// One neighbourhood of a structuring element: its members (a host array of 0s and 1s of any
/// numeric or logical class, as ReadNeighbourhood takes it) and, when it is not flat, the height
/// of each (a real double array of the same size). Owned here, or the caller's argument itself.
struct StructuringPart {
  OwnedArray ownedNhood;              ///< the members when the host made them for this part
  OwnedArray ownedHeights;            ///< the heights when the host made them for this part
  const mxArray* nhood = nullptr;     ///< the members (owned above, or the caller's argument)
  const mxArray* heights = nullptr;   ///< the heights; null: flat
  bool single = false;                ///< one member: the caller's to set and use
};

/// True when the array is an object of the host's class `strel`.
inline bool IsStrel(const mxArray* array) {
  CheckHostThread();
  return array != nullptr && _mx2nd_GetClassID(array) != kStruct &&
         _mx2nd_GetClassID(array) != kCell && ClassName(array) == "strel";
}

/// The structuring element argument `se` as its neighbourhoods, in the order they apply:
/// - a real array of any numeric or logical class: one flat part, the argument itself (its 0s
///   and 1s are checked by ReadNeighbourhood);
/// - an object of class strel (an image package's), read through the host with the object's own
///   methods: with `sequence` false one part for the whole, getnhood(se), and getheight(se) unless
///   isflat(se); with `sequence` true one part per element of getsequence(se), in order, each read
///   the same way.
/// Anything else is refused: "<name> must be a strel object or a real non-sparse array of class
/// logical, double, ... (got cell)". A part whose heights are not a real double array of its
/// neighbourhood's size: "<name>: the heights of a non-flat structuring element must be a real
/// double array of the size of its neighbourhood".
inline std::vector<StructuringPart> ReadStructuringElement(const mxArray* se, const char* name,
                                                           bool sequence) {
  CheckHostThread();
  std::vector<StructuringPart> parts;
  const std::initializer_list<int> numeric = {kLogical, kDouble, kSingle, kInt8,   kUInt8, kInt16,
                                              kUInt16,  kInt32,  kUInt32, kInt64, kUInt64};
  if (IsRealNonSparse(se, numeric)) {
    parts.emplace_back();
    parts.back().nhood = se;
    return parts;
  }
  if (!IsStrel(se)) Fail(RealNumericRefusal(se, name, numeric, "strel object"));
  auto readPart = [&](const mxArray* element) {
    StructuringPart part;
    part.ownedNhood = CallHost("getnhood", {element}, name);
    part.nhood = part.ownedNhood.get();
    CheckRealNumeric(part.nhood, name, numeric);
    const OwnedArray flat = CallHost("isflat", {element}, name);
    if (ScalarValue(flat.get(), name) == 0) {
      part.ownedHeights = CallHost("getheight", {element}, name);
      part.heights = part.ownedHeights.get();
      if (!IsRealNonSparse(part.heights, {kDouble}) || !SameSize(part.heights, part.nhood))
        Fail(std::string(name) +
             ": the heights of a non-flat structuring element must be a real double array of "
             "the size of its neighbourhood");
    }
    parts.push_back(std::move(part));
  };
  if (!sequence) {
    readPart(se);
    return parts;
  }
  const OwnedArray steps = CallHost("getsequence", {se}, name);
  const OwnedArray cells = CallHost("num2cell", {steps.get()}, name);
  if (!_mx2nd_IsCell(cells.get())) Fail(std::string(name) + ": the host's num2cell failed");
  const int count = NumElements(cells.get(), name);
  for (int k = 0; k < count; ++k) {
    const mxArray* element = _mx2nd_GetCell(cells.get(), static_cast<mwIndex>(k));
    if (element == nullptr || !IsStrel(element))
      Fail(std::string(name) + ": getsequence gave an element that is not a strel object");
    readPart(element);
  }
  return parts;
}

}  // namespace ndmex

#endif
