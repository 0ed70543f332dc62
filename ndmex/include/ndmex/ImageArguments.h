#ifndef NDMEX_IMAGEARGUMENTS_H
#define NDMEX_IMAGEARGUMENTS_H

// Readers of the arguments that image modules share: a host array as an ArrayNT view, a
// neighbourhood of any class as a 0/1 byte mask fitted to an image, and a dimension vector.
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
// it and copies the part that can reach inside the image; ReadDims reads DIMS once.

#include <cmath>
#include <cstdint>
#include <string>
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

    const int nd = image.GetSize();
    CVector2<int> empty(nd);
    bool none = total == 0;
    for (int d = 0; d < nd; ++d) {
      empty[d] = 0;
      none = none || image[d] == 0;
    }
    if (none) {
      mask.Init(ipp8u, empty);
      return;
    }

    // The window of the neighbourhood to copy: per dimension of the image the subscripts within
    // reach of the centre c, beyond them the centre slice.
    if (view.GetDimsNum() < nd) view.ExtendDimension(nd);
    const int hd = view.GetDimsNum();
    CVector2<int> starts(hd), sizes(hd), extents(nd);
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
    mask.Init(ipp8u, extents);
    // The view's walk visits the window in the packed mask's own order.
    unsigned char* out = mask.GetOriginPtr();
    const T* origin = view.GetOriginPtr();
    for (Strider s = view.GetStrider(); !s.isEnd(); ++s)
      *out++ = origin[s.GetCurrentIndex()] != T(0);
  });
  return mask;
}

/// DIMS: a real non-sparse vector of non-negative integers of any numeric class, as 64-bit
/// values; "DIMS must be a real vector of non-negative integers" otherwise (values above 4.6e18,
/// about 2^62, are refused as well: products of them are capped there and stay in range).
inline std::vector<std::int64_t> ReadDims(const mxArray* array) {
  CheckHostThread();
  const char* text = "DIMS must be a real vector of non-negative integers";
  if (!IsRealNonSparse(array, {kDouble, kSingle, kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32,
                               kInt64, kUInt64}))
    Fail(text);
  const std::size_t ndim = _mx2nd_GetNumberOfDimensions(array);
  const mwSize* sizes = _mx2nd_GetDimensions(array);
  std::size_t longSides = 0;
  for (std::size_t k = 0; k < ndim; ++k)
    if (sizes[k] != 1) ++longSides;
  const int count = NumElements(array, "DIMS");
  if (count == 0 || longSides > 1) Fail(text);
  std::vector<std::int64_t> dims(static_cast<std::size_t>(count));
  WithElementType(_mx2nd_GetClassID(array), "DIMS", [&](auto zero) {
    using T = decltype(zero);
    const T* values = Data<T>(array);
    for (int i = 0; i < count; ++i) {
      const double v = static_cast<double>(values[i]);
      if (!(v >= 0 && v <= 4.6e18) || v != std::floor(v)) Fail(text);
      dims[static_cast<std::size_t>(i)] = static_cast<std::int64_t>(v);
    }
  });
  return dims;
}

}  // namespace ndmex

#endif
