#ifndef NDARRAY_INDEXCONVERSION_H
#define NDARRAY_INDEXCONVERSION_H

#include <ndarray/ArrayN.h>
#include <ndarray/ArrayNT.h>
#include <ndarray/CVector2.h>
#include <ndarray/VectorNT.h>
#include <ndarray/ndarray_export.h>

// Conversion between subscripts and linear indices of an ArrayN, singly or for lists of points.
//
// The two directions are deliberately not mirror images. Sub2Ind takes subscripts relative to the
// ROI start and returns the linear index from the array's origin through its steps:
// sum over k of (sub[k] + roiStart[k]) * step[k]. Ind2Sub takes such a linear index and returns
// full-array subscripts through the dimension sizes (remainder and quotient, dimension 0 first);
// it reads neither steps nor ROI, and an index beyond the element count wraps around.
//
//     int i = Sub2Ind(image, sub);        // sub counted from the ROI start
//     Ind2Sub(image, i, full);            // full == sub + ROI starts (for column-major steps)
//
// Cost: one multiply-add per dimension (Sub2Ind) or one division per dimension (Ind2Sub) for each
// point; nothing is allocated. Arithmetic is 32-bit signed and wraps on overflow.
//
// Point lists are ArrayNT<int> seen in 2-D: one point per row of the ROI, its subscripts adjacent.
// Index lists are VectorNT<int> of one entry per point. Outputs are provided by the caller; a
// failing call leaves them untouched.

/// sum over k < subs.GetSize() of (subs[k] + starts[k]) * steps[k]; 0 for no subscripts.
/// "index is out of range" when steps or starts hold fewer entries than subs.
NDARRAY_API int Sub2Ind(const CVector2<int>& steps, const CVector2<int>& starts,
                        const CVector2<int>& subs);

/// The linear index of the element at the ROI-relative subscripts (one per dimension).
NDARRAY_API int Sub2Ind(const ArrayN& array, const CVector2<int>& subs);
NDARRAY_API int Sub2Ind(const ArrayN& array, const VectorNT<int>& subs);

/// indices[p] = linear index of row p of the point list, for every point.
NDARRAY_API void Sub2Ind(const ArrayN& array, const ArrayNT<int>& points, VectorNT<int>& indices);

/// Fills the subs.GetSize() entries of subs with the full-array subscripts of the index; fewer
/// entries than dimensions drop the rest of the index, more are refused.
NDARRAY_API void Ind2Sub(const ArrayN& array, const int& index, CVector2<int>& subs);

/// Row p of the point list = the full-array subscripts of indices[p], for every point.
NDARRAY_API void Ind2Sub(const ArrayN& array, const VectorNT<int>& indices, ArrayNT<int>& points);

#endif
