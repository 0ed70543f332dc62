#ifndef IMAGEOPS_MORPHOLOGYSHAPE_H
#define IMAGEOPS_MORPHOLOGYSHAPE_H

#include <imageops/imageops_export.h>
#include <ndarray/ndarray.h>

namespace imageops {

/// The result shapes of dilation and erosion, as an image package's third argument names them:
/// kSame, the input's extents (what Dilate and Erode give); kFull, every element that some member
/// of the neighbourhood reaches from inside the input (input + nhood - 1 per dimension); kValid,
/// the elements that every member reaches from inside (input - nhood + 1, at least 0).
///
/// A full result is the same-shaped result of the input padded with the operation's identity: the
/// input placed at ShapeOrigin in an array of ShapedExtents, the rest the identity (CopyBox). A
/// valid result is the part of the same-shaped result that starts at ShapeOrigin:
///
///     const CVector2<int> out = imageops::ShapedExtents(OutputShape::kFull, in, nh);
///     const CVector2<int> at = imageops::ShapeOrigin(OutputShape::kFull, true, nh);   // dilation
///     // padded: `out` extents, filled with DilationIdentity<T>(); the input copied in at `at`
///     imageops::CopyBox(input.GetOriginPtr(), in, zeros, padded.GetOriginPtr(), out, at, in,
///                       sizeof(T));
///     imageops::Dilate(padded, nhood, result);
///
/// Extents are those of packed arrays; a shorter list counts as padded with 1s. Each function
/// works on the longer list's dimension count.
enum class OutputShape { kSame, kFull, kValid };

/// The result's extents for an input and a neighbourhood of the given extents. An empty input
/// gives its own extents whatever the shape (nothing to pad, nothing to crop).
IMAGEOPS_API CVector2<int> ShapedExtents(OutputShape shape, const CVector2<int>& input,
                                         const CVector2<int>& nhood);

/// kFull: where the input's first element lies in the padded array; kValid: where the result's
/// first element lies in the same-shaped result; kSame: zeros. With c = (size - 1) / 2 the
/// centre of a neighbourhood dimension of `size`, dilation pads (full) and starts (valid) at
/// size - 1 - c, erosion at c: the two sides swap for even sizes.
IMAGEOPS_API CVector2<int> ShapeOrigin(OutputShape shape, bool dilation,
                                       const CVector2<int>& nhood);

/// Copies the box of `size` elements (elementBytes each) at `fromStart` in the packed array
/// `from` of extents `fromExtents` to `toStart` in the packed array `to` of `toExtents`, a row
/// along dimension 0 at a time. The box must lie inside both ("CopyBox: the box leaves an
/// array", Exception); an empty box copies nothing. The two arrays must not overlap.
IMAGEOPS_API void CopyBox(const void* from, const CVector2<int>& fromExtents,
                          const CVector2<int>& fromStart, void* to,
                          const CVector2<int>& toExtents, const CVector2<int>& toStart,
                          const CVector2<int>& size, int elementBytes);

}  // namespace imageops

#endif
