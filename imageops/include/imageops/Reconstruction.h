#ifndef IMAGEOPS_RECONSTRUCTION_H
#define IMAGEOPS_RECONSTRUCTION_H

#include <imageops/ImageTypes.h>
#include <imageops/imageops_export.h>
#include <ndarray/ndarray.h>

namespace imageops {

/// Grey reconstruction by dilation: the largest array below `mask` reachable from `marker`
/// (clipped to the mask first) by repeated dilation under the connectivity, written into `result`.
///
/// The hybrid algorithm: a raster pass (each element takes the maximum of itself and its already
/// visited neighbours, the trailing steps, then the minimum with the mask), an anti-raster pass
/// with the leading steps that queues every element that could still raise a neighbour, then a
/// FIFO propagation over all steps until the queue is empty. Both passes walk one Strider over the
/// rows (dimension 0), forwards and then backwards: the neighbours in finished rows are folded in
/// with vectorised maxima, the neighbour in the same row by a scan, and a row where nothing can
/// change (its mask, or it and every row it reads, all at the lowest value) is skipped. A queued
/// element raises the run of its row that it can reach, then the neighbouring rows of that run.
///
///     ArrayNT<float> marker(...), mask(...), result(...);      // same extents
///     imageops::Reconstruct(marker, mask, ConnectivityMask(8, 2), result);
///
/// The connectivity is a 0/1 mask of extent 3 in each of its dimensions (at most as many as the
/// arrays'; one of fewer acts within each plane or volume), symmetric about its centre, the
/// centre set or not (ConnectivityMask makes the usual ones). The three arrays are whole, packed
/// arrays (rows one after another, no ROI) of the same extents; the result is the working array,
/// distinct from the other two: the clipped marker is written into it and raised there, and the
/// mask is read where it lies. There is no margin: a row whose neighbour rows all exist (an inner
/// row) takes its steps as they are, a row at the image's border only the steps whose rows exist,
/// and along dimension 0 the loops run over the part of the row that has the neighbour. Each
/// failed check throws Exception with its text ("Reconstruct: marker, mask and result extents
/// differ", "...: the connectivity has more dimensions than the arrays", "...: the connectivity
/// must be a whole 3 x 3 (x 3 ...) mask, symmetric about its centre", "...: marker, mask and
/// result must be whole arrays (no region of interest)", "...: the result shares memory with the
/// marker or the mask").
///
/// Cost: a few vectors of one entry per row; the passes read each neighbour once per element of
/// the rows they do not skip; the queue holds element indices and grows by doubling. Linear in the
/// number of elements plus the number of raises, however far the propagation runs. NaN values
/// give an unspecified result.
///
/// Available for every integer type of 8 to 64 bits (unsigned char serves for logical images
/// too), float and double (IsImageType<T>).
template <typename T>
void Reconstruct(const ArrayNT<T>& marker, const ArrayNT<T>& mask,
                 const ArrayNT<unsigned char>& connectivity, ArrayNT<T>& result);

#define IMAGEOPS_RECONSTRUCT_EXTERN(T)                                                   \
  extern template IMAGEOPS_API void Reconstruct<T>(const ArrayNT<T>&, const ArrayNT<T>&, \
                                                   const ArrayNT<unsigned char>&, ArrayNT<T>&);
IMAGEOPS_RECONSTRUCT_EXTERN(unsigned char)
IMAGEOPS_RECONSTRUCT_EXTERN(signed char)
IMAGEOPS_RECONSTRUCT_EXTERN(unsigned short)
IMAGEOPS_RECONSTRUCT_EXTERN(short)
IMAGEOPS_RECONSTRUCT_EXTERN(unsigned int)
IMAGEOPS_RECONSTRUCT_EXTERN(int)
IMAGEOPS_RECONSTRUCT_EXTERN(Ipp64u)
IMAGEOPS_RECONSTRUCT_EXTERN(Ipp64s)
IMAGEOPS_RECONSTRUCT_EXTERN(float)
IMAGEOPS_RECONSTRUCT_EXTERN(double)
#undef IMAGEOPS_RECONSTRUCT_EXTERN

}  // namespace imageops

#endif
