#ifndef IMAGEOPS_CONNECTIVITY_H
#define IMAGEOPS_CONNECTIVITY_H

#include <imageops/imageops_export.h>
#include <ndarray/ndarray.h>

namespace imageops {

/// The connectivity mask of a connectivity number, for arrays of `dims` dimensions: the 3 x 3
/// (x 3 ...) 0/1 mask whose members are the centre and every neighbour whose subscripts differ
/// from it in at most `reach` dimensions. 4 (reach 1) and 8 (reach 2) are 2-D, 6, 18 and 26
/// (reach 1, 2, 3) are 3-D, and 0 is the full 3 x ... x 3 neighbourhood of `dims` dimensions.
/// A number of more dimensions than `dims` gives its centre slice (6 acts as 4 on a 2-D array,
/// 18 and 26 as 8); one of fewer is the mask of its own dimensions, which Reconstruct applies
/// within each plane or volume.
///
///     ArrayNT<unsigned char> conn = imageops::ConnectivityMask(26, 3);   // 3 x 3 x 3, all ones
///     imageops::Reconstruct(marker, mask, conn, result);
///
/// "ConnectivityMask: the connectivity must be 0, 4, 8, 6, 18 or 26" for any other number,
/// "ConnectivityMask: the arrays need at least one dimension" for dims < 1, "ConnectivityMask: a
/// mask of more than 19 dimensions" for the full neighbourhood beyond that (all Exception).
/// Cost: one mask of 3^min(dims, 2 or 3) elements.
IMAGEOPS_API ArrayNT<unsigned char> ConnectivityMask(int connectivity, int dims);

}  // namespace imageops

#endif
