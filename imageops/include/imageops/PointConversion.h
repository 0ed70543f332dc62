#ifndef IMAGEOPS_POINTCONVERSION_H
#define IMAGEOPS_POINTCONVERSION_H

#include <cstdint>
#include <vector>

#include <imageops/OneBasedValues.h>
#include <imageops/imageops_export.h>

namespace imageops {

// Bulk conversions between 1-based subscripts and 1-based linear indices of an array of the
// dimensions DIMS, as a host's sub2ind and ind2sub give them: dimension 0 varies fastest; fewer
// subscripts (or outputs) than dimensions fold the trailing dimensions into the last one, more
// pad with ones (FoldDims). Points are counted in ints (fewer than 2^31), and so are the elements
// DIMS describe.
//
//     std::vector<OneBasedValues> subs{OneBasedValues(rows), OneBasedValues(columns)};
//     imageops::SubscriptsToIndices({3, 4, 5}, subs, count, indices);   // DIMS seen as 3 x 20
//
// A refused value throws Exception with the text below, message unchanged and code 0, and leaves
// the outputs partly written.
//
// Cost: the points are split into blocks of 65536, the block tasks of one CTOperation; a block
// that meets a bad value records it in the operation's shared CTOp error code, and the blocks
// after it skip their work. A block converts 1024 points at a time through small lists it reuses
// (the values checked and made 0-based, then ndarray's bulk Sub2Ind / Ind2Sub): nothing of the
// points' count is allocated besides the caller's outputs.

/// The dimensions that n >= 1 subscripts see: the first n - 1 as they are, the last the product of
/// the rest (capped at 2^62); ones where dims has fewer entries. {3, 4, 5} seen by 2 is {3, 20}.
IMAGEOPS_API std::vector<std::int64_t> FoldDims(const std::vector<std::int64_t>& dims, int n);

/// indices[p] = the 1-based linear index of the 1-based subscripts (subscripts[0][p],
/// subscripts[1][p], ...) in an array of dims folded to subscripts.size(), for p < count. A bad
/// subscript list k is refused in the host's pattern, its position among the subscripts shown by
/// a value and the others by "_": the first value that is no positive integer (NaN and infinities
/// included) as "index (_,0): subscripts must be integers from 1 to <dimension k>", else the
/// largest as "index (_,7): out of bound <dimension k> (dimensions are 3x4)" (DIMS as given, at
/// least two). Checked in this order (none when count is 0): a folded dimension 0 (every value
/// is refused there); "DIMS describe more than 2147483647 elements, beyond the 32-bit indices of
/// these modules"; the values, list by list. An empty subscript list is refused with
/// "SubscriptsToIndices: no subscripts" (a failed check).
IMAGEOPS_API void SubscriptsToIndices(const std::vector<std::int64_t>& dims,
                                      const std::vector<OneBasedValues>& subscripts, int count,
                                      double* indices);

/// subscripts[k][p] = the 1-based subscript k of the 1-based linear index indices[p] in an array
/// of dims folded to subscripts.size() (one output per folded dimension), for p < count.
/// Refusals (none when count is 0): "DIMS describe more than 2147483647 elements, beyond the
/// 32-bit indices of these modules"; "index out of range: DIMS hold no elements"; "invalid index
/// <v>: values must be integers from 1 to <elements>" for the first value that is no positive
/// integer; "index out of range: values must be integers from 1 to <elements>" when all are but
/// one is too large. No output at all is refused with
/// "IndicesToSubscripts: no outputs" (a failed check).
IMAGEOPS_API void IndicesToSubscripts(const std::vector<std::int64_t>& dims,
                                      const OneBasedValues& indices, int count,
                                      const std::vector<double*>& subscripts);

}  // namespace imageops

#endif
