#ifndef IMAGEOPS_SRC_SMALLWINDOW_H
#define IMAGEOPS_SRC_SMALLWINDOW_H

#include <ndarray/ndarray.h>

namespace imageops {
namespace detail {

/// The members of a neighbourhood that lies in a 3 x 3 window of dimensions 0 and 1, as the
/// offsets they read: member[dy + 1][dx + 1] where the output element (x, y) reads the input
/// element (x + dx, y + dy) (dilation's reflection already applied).
struct Window3x3 {
  bool member[3][3] = {};
};

/// Whether the packed neighbourhood `kernel` (the input's dimension count, centre `centre`) reads
/// only offsets -1, 0, 1 along dimensions 0 and 1 and nothing along further dimensions, on an input
/// of at least two dimensions; if so, fills `window`. Dilation reads at the negated offsets.
bool FitsWindow3x3(bool dilate, const ArrayNT<unsigned char>& kernel, const CVector2<int>& centre,
                   Window3x3& window);

/// Flat morphology by a neighbourhood of a 3 x 3 window, plane by plane (every index of the
/// dimensions beyond 1 apart): out = Pick(pad, members inside the plane), where `Pick` is the
/// maximum (`maximum`) or the minimum and a NaN never wins. `in` and `out` are whole arrays of the
/// same extents, at least two dimensions, in distinct memory.
///
/// Cost: four output rows per pass over the columns, from the six input rows they read: the box
/// takes the extremes of each input row over three columns once, then of adjacent pairs of those,
/// each pair shared by two output rows; the cross shares the loads of its centre column; any
/// other subset folds its members, one load each. No intermediate buffer, no bounds test inside a
/// row (the two edge columns apart), and whole vectors only (a row's last vector overlaps the one
/// before it). Integer types with the identity as padding skip the seed of each chain. Rows that
/// are a multiple of 4 KiB keep four rows per pass: ten streams fit the 12-way L1 measured here,
/// and two rows per pass were slower. The loops are chosen once per process (ChosenInstructionSet):
/// AVX2 where the CPU has it, the baseline elsewhere and on Windows; with AVX-512, float takes
/// whole rows from column 0, the edge columns included, the neighbours along a row shifted in from
/// the vectors on either side, so that no load straddles a cache line where the rows are aligned.
/// The rows are split into up to 8 slabs run as block tasks.
template <typename T>
void MorphologyWindow3x3(bool maximum, const ArrayNT<T>& in, ArrayNT<T>& out,
                         const Window3x3& window, T pad);

}  // namespace detail
}  // namespace imageops

#endif
