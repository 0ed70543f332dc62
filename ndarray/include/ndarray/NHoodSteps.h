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
/// of the neighbourhood of image element i is the element i + steps[k].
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
  /// table (re-created as K columns x M rows of ints): row k = subscripts of member k - centre.
  /// centre holds at least as many entries as the kernel has dimensions.
  static void GetKernelSubIndices(const ArrayNT<unsigned char>& kernel, const CVector2<int>& centre,
                                  Array2dT<int>& table);

  /// steps[k] = sum over kernel dimensions d of (subscript d of member k - centre[d]) * arraySteps[d].
  /// "Kernel dimensions exceeding array ones." when arraySteps is shorter than the kernel's dims.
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
