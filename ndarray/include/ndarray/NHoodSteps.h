#ifndef NDARRAY_NHOODSTEPS_H
#define NDARRAY_NHOODSTEPS_H

#include <ndarray/Array2dT.h>
#include <ndarray/ArrayNT.h>
#include <ndarray/CVector2.h>
#include <ndarray/ndarray_export.h>

/// Neighbourhood tables of 8-bit masks: a class of static functions, without data.
///
/// A kernel is a mask whose non-zero ROI elements are the members; a caller-given centre fixes
/// the reference element. Members are always listed in the order the mask's Strider visits its
/// ROI (subscript 0 fastest), so entry k of every output describes the same member. The member k
/// of the neighbourhood of image element i is the element i + steps[k] where that member lies in
/// the image; at its borders a step wraps (see GetKernelSteps).
///
///     CVector2<int> offsets;
///     NHoodSteps::GetKernelSteps(image.GetSteps(), kernel, centre, offsets);
///     for (int k = 0; k < offsets.GetSize(); ++k) acc += pixel[i + offsets[k]];
///
/// A connectivity mask (GetFullStep) is centred on its middle element, (size - 1) / 2 per
/// dimension; GetLeadingStep and GetTralierStep split its steps into forward (>= 0) and backward
/// (<= 0) halves.
///
/// Cost: each function walks the mask twice (count, then fill), sizes every output once and
/// allocates nothing per member. Inputs are only read; outputs must be distinct objects.
class NDARRAY_API NHoodSteps {
public:
  /// One row per member: table is re-created as an int table of M rows (the members, in the
  /// order of GetKernelSteps) and K columns (the kernel's dimensions), rows contiguous, with
  /// table(k, d) = subscript d of member k - centre[d] (subscripts count from the kernel's origin,
  /// as centre's do, not from its ROI). No member: 0 rows. centre holds at least K entries
  /// ("index is out of range" otherwise).
  static void GetKernelSubIndices(const ArrayNT<unsigned char>& kernel, const CVector2<int>& centre,
                                  Array2dT<int>& table);

  /// steps[k] = sum over kernel dimensions d of (subscript d of member k - centre[d]) * arraySteps[d].
  /// "Kernel dimensions exceeding array ones." when arraySteps is shorter than the kernel's dims.
  ///
  /// A step is a linear offset: from element i at subscripts x, i + steps[k] is the element at
  /// x + (row k of GetKernelSubIndices) only where that point lies in the array. At the borders
  /// the step wraps into a neighbouring row or plane, or leaves the array's memory, so the
  /// caller clips with the sub-indices: member k counts for x when 0 <= x[d] + table(k, d) <
  /// extent d in every dimension d. Along a row (dimension 0, extent n0) that is one test of
  /// dimensions 1 and up per member and row, and the row's elements with x[0] in
  /// [max(0, -table(k, 0)), min(n0, n0 - table(k, 0))).
  static void GetKernelSteps(const CVector2<int>& arraySteps, const ArrayNT<unsigned char>& kernel,
                             const CVector2<int>& centre, CVector2<int>& steps);
  /// As above; also indices[k] = the kernel's own linear index of member k.
  static void GetKernelSteps(const CVector2<int>& arraySteps, const ArrayNT<unsigned char>& kernel,
                             const CVector2<int>& centre, CVector2<int>& steps,
                             CVector2<int>& indices);

  /// Steps from an element to its neighbours under the connectivity mask, centred on its middle.
  /// The list is as long as the sum of the mask's values; entries that are not filled (the centre
  /// when dropZero is set, the surplus of values above 1) are 0 and come last.
  static void GetFullStep(int imageDims, const CVector2<int>& arraySteps,
                          const ArrayNT<unsigned char>& mask, CVector2<int>& steps, bool dropZero);

  /// leading = the entries of steps that are >= 0, in order; the flag is not consulted. The output
  /// may be the input itself.
  static void GetLeadingStep(const CVector2<int>& steps, CVector2<int>& leading, bool flag);
  /// trailing = the entries of steps that are <= 0, in order; the flag is not consulted.
  static void GetTralierStep(const CVector2<int>& steps, CVector2<int>& trailing, bool flag);

  /// Nothing to copy; returns this object.
  // NOLINTNEXTLINE(cert-oop54-cpp): the class has no fields: there is nothing to copy or protect
  NHoodSteps& operator=(const NHoodSteps&) { return *this; }
};

#endif
