#ifndef NDMEX_MORPHOLOGY_H
#define NDMEX_MORPHOLOGY_H

#include <ndarray/ndarray.h>

/// Flat grey dilation and erosion of an N-D array by an N-D 0/1 neighbourhood.
///
/// The neighbourhood is a kernel (non-zero elements are members) with a centre subscript per
/// dimension. Erosion takes, at every element i, the minimum of in[i + offset] over the members;
/// dilation the maximum of in[i - offset] (the neighbourhood reflected through its centre). Members
/// that fall outside the array read the padding value `pad` (the identity of the operation: the
/// class minimum or -Inf for dilation, the maximum or +Inf for erosion), so an element none of
/// whose members lies inside gets `pad`. A NaN never wins a comparison, so it only survives where
/// nothing else does.
///
///     ArrayNT<unsigned char> in(...), out(...);            // same extents, distinct memory
///     Morphology(MorphOp::Dilate, in, out, kernel, centre, (unsigned char)0);
///
/// The kernel has as many dimensions as the array (the caller drops or slices the rest). A kernel
/// of all ones is applied as one line per dimension (k0 + k1 + ... comparisons per element instead
/// of k0 * k1 * ...).
///
/// Cost: rows along dimension 0 are processed one member at a time over contiguous memory, so the
/// inner loop is a load, a compare and a store with no bounds test: the rows and columns whose
/// neighbourhood leaves the array (the border outside the inset ROI) are clipped per member and row,
/// never per element. The work is split into slabs along the last dimension, run as block tasks of
/// one operation whose failures travel through a shared error code. The second and later lines of
/// a box run in place, with a ring of the slices they still need (no array-sized temporary).
enum class MorphOp { Dilate, Erode };

template <typename T>
void Morphology(MorphOp op, const ArrayNT<T>& in, ArrayNT<T>& out,
                const ArrayNT<unsigned char>& kernel, const CVector2<int>& centre, T pad);

#endif
