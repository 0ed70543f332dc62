#ifndef NDARRAY_RECONSTEPS_H
#define NDARRAY_RECONSTEPS_H

#include <ndarray/ArrayNT.h>
#include <ndarray/CVector2.h>
#include <ndarray/ndarray_export.h>

/// The neighbour steps that reconstruction takes for one image geometry and one connectivity:
/// all of them, and split into the forward (>= 0) and backward (<= 0) halves. Computed once by
/// the constructor, then only read through the public fields.
///
///     ReconSteps nhood(image.GetDimsNum(), image.GetSteps(), connectivity);
///     for (int k = 0; k < nhood.LeadingSteps.GetSize(); ++k) visit(i + nhood.LeadingSteps[k]);
///
/// With the connectivity's centre set, FullSteps ends in a 0, which also ends both halves.
/// Copies share the three vectors (one atomic increment each); nothing is recomputed.
class NDARRAY_API ReconSteps {
public:
  /// "Connectivity array must have equal or lower dimension than the image dimension." when the
  /// connectivity has more dimensions than imageDims.
  ReconSteps(int imageDims, const CVector2<int>& arraySteps,
             const ArrayNT<unsigned char>& connectivity);
  /// Shares the source's three vectors.
  ReconSteps(const ReconSteps& other) = default;
  /// Shares the source's three vectors; self-assignment does nothing.
  ReconSteps& operator=(const ReconSteps& other);
  ~ReconSteps() = default;

  /// Every neighbour's step, in the connectivity's order.
  CVector2<int> FullSteps;
  /// The entries of FullSteps that are >= 0, in order (the forward half).
  CVector2<int> LeadingSteps;
  /// The entries of FullSteps that are <= 0, in order (the backward half).
  CVector2<int> TrailingSteps;
};

#endif
