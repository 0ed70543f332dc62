#ifndef IMAGEOPS_WEIGHTEDMORPHOLOGY_H
#define IMAGEOPS_WEIGHTEDMORPHOLOGY_H

#include <imageops/ImageTypes.h>
#include <imageops/Morphology.h>
#include <imageops/imageops_export.h>
#include <ndarray/ndarray.h>

namespace imageops {

/// Grey-weighted (non-flat) dilation and erosion of an N-D array by an N-D neighbourhood with a
/// height per element.
///
/// Dilation takes at every element x the maximum of input[x - o] + h(o) over the members o of the
/// neighbourhood, erosion the minimum of input[x + o] - h(o); o is a member's offset from the
/// centre (size - 1) / 2 in each dimension (0-based, the lower middle for even sizes), as for flat
/// Dilate and Erode, and h(o) the element of `heights` at the member's place. Heights of
/// non-members are never read. The arithmetic is the image host's:
///
/// - Each height is first converted to T. For an integer T as the host's class conversion does:
///   rounded to the nearest integer, halves away from zero (0.5 -> 1, -2.5 -> -3), then
///   saturated to T's range (so a negative height is 0 for an unsigned T), NaN -> 0. For float,
///   the nearest float (a double beyond float's range becomes an infinity).
/// - The sum input + h (dilation) and the difference input - h (erosion) are then formed exactly
///   and saturated to T's range for an integer T (64-bit ones included: no pass through double),
///   and in T's own arithmetic for float and double (a float sum is rounded as a float).
/// - A NaN never wins a comparison: a NaN input, or Inf - Inf, is skipped like a member that does
///   not exist. The running value starts at the operation's identity (DilationIdentity,
///   ErosionIdentity), so an element whose every sum is NaN, and every element for a
///   neighbourhood without members, gets the identity.
/// - Outside the input the value `pad` is read (the identity unless the caller gives one), and
///   the height is added to it like to any other value: for uint8, dilating a zero image by
///   heights [1 2 3] gives 3 at its first element, and eroding 255s gives 252; for float and
///   double the infinities stay infinities.
///
/// The host's package takes a neighbourhood of exactly one member as flat whatever its height (a
/// plain shift): a caller that mimics it calls Dilate or Erode for such a neighbourhood.
///
///     ArrayNT<unsigned char> in(extents), out(extents);
///     imageops::DilateWeighted(in, nhood, heights, out);   // saturates at 255
///
/// `heights` has the neighbourhood's extents (the ROI sizes of both are compared; missing
/// dimensions count as extent 1). `input` and `output` are whole arrays of the same extents and
/// distinct memory, as for Dilate. Any mismatch throws Exception: "DilateWeighted: output extents
/// differ from the input's", "...: the neighbourhood has more dimensions than the input",
/// "...: the heights' extents differ from the neighbourhood's", "...: input and output must be
/// whole arrays (no region of interest)", "...: input and output share memory" (ErodeWeighted
/// likewise).
///
/// Cost: the members are listed once with their offsets, linear steps and heights converted to T.
/// Each output row (dimension 0) then takes one loop per member whose input row exists: a load,
/// an add (saturating for integers) and a compare-select per element over contiguous memory; the
/// parts of a row that read outside take a constant. Members that can never reach inside give
/// one constant for the whole array. So the work is about (members x elements), against a few
/// comparisons per element for flat morphology. The rows are split into slabs along the last
/// dimension, run as block tasks of one CTOperation.
///
/// Available for the types of IsImageType<T> (every integer type and float and double; unsigned
/// char serves uint8 only: the host takes no non-flat neighbourhood for logical images).
template <typename T>
void DilateWeighted(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood,
                    const ArrayNT<double>& heights, ArrayNT<T>& output);
template <typename T>
void DilateWeighted(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood,
                    const ArrayNT<double>& heights, ArrayNT<T>& output, T pad);
template <typename T>
void ErodeWeighted(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood,
                   const ArrayNT<double>& heights, ArrayNT<T>& output);
template <typename T>
void ErodeWeighted(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood,
                   const ArrayNT<double>& heights, ArrayNT<T>& output, T pad);

#define IMAGEOPS_WEIGHTED_EXTERN(T)                                                        \
  extern template IMAGEOPS_API void DilateWeighted<T>(                                     \
      const ArrayNT<T>&, const ArrayNT<unsigned char>&, const ArrayNT<double>&, ArrayNT<T>&); \
  extern template IMAGEOPS_API void DilateWeighted<T>(const ArrayNT<T>&,                   \
                                                      const ArrayNT<unsigned char>&,       \
                                                      const ArrayNT<double>&, ArrayNT<T>&, T); \
  extern template IMAGEOPS_API void ErodeWeighted<T>(                                      \
      const ArrayNT<T>&, const ArrayNT<unsigned char>&, const ArrayNT<double>&, ArrayNT<T>&); \
  extern template IMAGEOPS_API void ErodeWeighted<T>(const ArrayNT<T>&,                    \
                                                     const ArrayNT<unsigned char>&,        \
                                                     const ArrayNT<double>&, ArrayNT<T>&, T);
IMAGEOPS_WEIGHTED_EXTERN(unsigned char)
IMAGEOPS_WEIGHTED_EXTERN(signed char)
IMAGEOPS_WEIGHTED_EXTERN(unsigned short)
IMAGEOPS_WEIGHTED_EXTERN(short)
IMAGEOPS_WEIGHTED_EXTERN(unsigned int)
IMAGEOPS_WEIGHTED_EXTERN(int)
IMAGEOPS_WEIGHTED_EXTERN(Ipp64u)
IMAGEOPS_WEIGHTED_EXTERN(Ipp64s)
IMAGEOPS_WEIGHTED_EXTERN(float)
IMAGEOPS_WEIGHTED_EXTERN(double)
#undef IMAGEOPS_WEIGHTED_EXTERN

}  // namespace imageops

#endif
