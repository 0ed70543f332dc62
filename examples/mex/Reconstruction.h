#ifndef NDMEX_RECONSTRUCTION_H
#define NDMEX_RECONSTRUCTION_H

#include <ndarray/ndarray.h>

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
///     Reconstruct(marker, mask, connectivity, result);          // connectivity: 3 x 3 (x 3 ...)
///
/// The connectivity is a 0/1 mask of extent 3 in each of its dimensions (at most as many as the
/// arrays'), symmetric about its centre, the centre set or not. The three arrays are whole, packed
/// arrays (rows one after another, no ROI); the result is the working array: the clipped marker is
/// written into it and raised there, and the mask is read where it lies. There is no margin: a
/// row whose neighbour rows all exist (an inner row) takes its steps as they are, a row at the
/// image's border only the steps whose rows exist, and along dimension 0 the loops run over the
/// part of the row that has the neighbour.
///
/// Cost: a few vectors of one entry per row; the passes read each neighbour once per element of
/// the rows they do not skip; the queue holds element indices and grows by doubling. Linear in the
/// number of elements plus the number of raises, however far the propagation runs. NaN values
/// give an unspecified result.
template <typename T>
void Reconstruct(const ArrayNT<T>& marker, const ArrayNT<T>& mask,
                 const ArrayNT<unsigned char>& connectivity, ArrayNT<T>& result);

#endif
