#ifndef IMAGEOPS_MORPHOLOGY_H
#define IMAGEOPS_MORPHOLOGY_H

#include <limits>

#include <imageops/ImageTypes.h>
#include <imageops/imageops_export.h>
#include <ndarray/ndarray.h>

namespace imageops {

/// Flat grey dilation and erosion of an N-D array by an N-D neighbourhood.
///
/// The neighbourhood is a mask whose non-zero ROI elements are the members; its centre is
/// (size - 1) / 2 in each dimension (0-based, the lower middle for even sizes). Erosion takes at
/// every element x the minimum of input[x + offset] over the members, dilation the maximum of
/// input[x - offset] (the neighbourhood reflected through its centre). Nothing outside the input
/// counts: the running value starts at `pad`, the identity of the operation (DilationIdentity,
/// ErosionIdentity), so an element none of whose members lies inside gets `pad`, and so does every
/// element for a neighbourhood without members. A NaN never wins a comparison. A neighbourhood of
/// fewer dimensions than the input acts along the leading ones (its missing extents are 1).
///
///     ArrayNT<float> in(extents), out(extents);       // or Wrap() memory of the caller's
///     imageops::Dilate(in, nhood, out);                  // out: the maximum under the nhood
///     imageops::Erode(in01, nhood, out01, (unsigned char)1);  // 0/1 data: identity 1, not 255
///
/// `input` and `output` are whole arrays (no region of interest) of the same extents and distinct
/// memory; the output is the caller's. Any mismatch throws Exception: "Dilate: output extents
/// differ from the input's", "...: the neighbourhood has more dimensions than the input",
/// "...: input and output must be whole arrays (no region of interest)", "...: input and output
/// share memory".
///
/// Cost: a neighbourhood whose one member is its centre is one pass over the array (each element
/// against `pad` alone; a block copy for integer types with the identity as `pad`), with no task
/// and no decomposition.
/// Otherwise the neighbourhood is first cropped to the members that can reach inside the input (a
/// copy of at most its own size), then decomposed into row chords: runs of members along
/// dimension 0. Each input row is turned once into its running extremes over every distinct chord
/// length (doubling: about log2 of the longest length plus one comparison per distinct length
/// and element), kept in a small cache of rows; an output row is then one comparison per chord
/// and element, over contiguous memory with no bounds test (the outside of a row reads as the
/// identity). So a line of any length costs a few comparisons per element, and a disk of
/// diameter 15 (15 chords of 5 distinct lengths) about 25. The row loops are chosen once per
/// process (see "Vector instructions" below). The rows are split
/// into slabs along the last dimension, run as block tasks of one CTOperation whose failures
/// travel through a shared CTOp error code. A neighbourhood within 3 x 3 x 3 that reaches along
/// dimension 2 runs as one fused pass over the volume instead: every output row is made from the
/// few input rows it reads through temporaries of one row (the box separably, the 6- and
/// 18-neighbourhoods by their own decompositions, any other mask by groups of rows with the same
/// members along dimension 0), so the array is read once and written once; the slices are split
/// into slabs run as block tasks. The u8 3 x 3 x 3 box, with AVX2 or AVX-512, writes an output of
/// 1 MiB or more that starts on a 64-byte boundary past the caches (non-temporal stores): its
/// lines are not read before they are written, and what follows reads it from memory, not from
/// cache. Any other box reaching beyond the first two dimensions runs as
/// its face in dimensions 0 and 1 (0 to 2 by the fused pass when that face is within 3 x 3 x 3),
/// then one line per further dimension in place with a ring of saved slices (no temporary of the
/// array's size). A neighbourhood whose members all lie in a 3 x 3 window of dimensions 0 and 1
/// (box, cross or any other subset; arrays of two or more dimensions, plane by plane) takes a
/// shorter path: several output rows per pass straight from the input rows they share (about 5
/// comparisons per element for the box and the cross, 9 for other subsets), with no cache of rows;
/// for float, with AVX-512, whole rows of 16 lanes per instruction, the neighbours along the row
/// taken from the vectors on either side.
///
/// Vector instructions: chosen once per process, the widest the CPU has among the baseline, AVX2
/// and AVX-512 (x86-64 with GCC or Clang; the baseline elsewhere and on Windows). The environment
/// variable IMAGEOPS_ISA ("baseline", "avx2" or "avx512"), set before the process starts, caps the
/// choice: the results are the same on every path (where +0 and -0 tie, the sign of the zero may
/// differ), so this serves tests and comparisons.
///
/// Available for every integer type of 8 to 64 bits, float and double (IsImageType<T>).
template <typename T>
void Dilate(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood, ArrayNT<T>& output);
template <typename T>
void Dilate(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood, ArrayNT<T>& output,
            T pad);
template <typename T>
void Erode(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood, ArrayNT<T>& output);
template <typename T>
void Erode(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood, ArrayNT<T>& output, T pad);

/// What dilation reads outside the input: -Inf, or the lowest value of an integer type.
template <typename T>
constexpr T DilationIdentity() {
  return std::numeric_limits<T>::has_infinity ? -std::numeric_limits<T>::infinity()
                                              : std::numeric_limits<T>::lowest();
}

/// What erosion reads outside the input: +Inf, or the largest value of an integer type.
template <typename T>
constexpr T ErosionIdentity() {
  return std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity()
                                              : std::numeric_limits<T>::max();
}

#define IMAGEOPS_MORPHOLOGY_EXTERN(T)                                                           \
  extern template IMAGEOPS_API void Dilate<T>(const ArrayNT<T>&, const ArrayNT<unsigned char>&, \
                                              ArrayNT<T>&);                                     \
  extern template IMAGEOPS_API void Dilate<T>(const ArrayNT<T>&, const ArrayNT<unsigned char>&, \
                                              ArrayNT<T>&, T);                                  \
  extern template IMAGEOPS_API void Erode<T>(const ArrayNT<T>&, const ArrayNT<unsigned char>&,  \
                                             ArrayNT<T>&);                                      \
  extern template IMAGEOPS_API void Erode<T>(const ArrayNT<T>&, const ArrayNT<unsigned char>&,  \
                                             ArrayNT<T>&, T);
IMAGEOPS_MORPHOLOGY_EXTERN(unsigned char)
IMAGEOPS_MORPHOLOGY_EXTERN(signed char)
IMAGEOPS_MORPHOLOGY_EXTERN(unsigned short)
IMAGEOPS_MORPHOLOGY_EXTERN(short)
IMAGEOPS_MORPHOLOGY_EXTERN(unsigned int)
IMAGEOPS_MORPHOLOGY_EXTERN(int)
IMAGEOPS_MORPHOLOGY_EXTERN(Ipp64u)
IMAGEOPS_MORPHOLOGY_EXTERN(Ipp64s)
IMAGEOPS_MORPHOLOGY_EXTERN(float)
IMAGEOPS_MORPHOLOGY_EXTERN(double)
#undef IMAGEOPS_MORPHOLOGY_EXTERN

}  // namespace imageops

#endif
