// nd_imerode(A, SE[, SHAPE]): grey erosion of an N-D array, as the image package's imerode.
//
// A: logical, uint8, int8, uint16, int16, uint32, int32, uint64, int64, single or double, of any
// number of dimensions. SE: a real array of 0s and 1s of any class (a flat neighbourhood), or a
// strel object: its sequence (getsequence: the lines of a square, a rectangle or an octagon, say)
// is applied in order, each element with SHAPE, each flat or with its heights (getheight) as
// isflat tells. The neighbourhood is centred on floor((size + 1) / 2) (1-based) in each dimension.
// The result at every element x is the minimum of A(x + offset) - height(offset) over the members
// (heights are 0 for a flat one). Heights are first rounded to A's class (integers: to the
// nearest, halves away from zero, saturated), differences saturate at the class limits; a logical
// A takes only flat structuring elements. Outside A nothing counts: an element none of whose
// members lies inside gets the class maximum (true, Inf). NaN never wins. A sequence that does not
// compose exactly (an octagon's diagonal lines) differs from its whole neighbourhood at the
// borders, as the package's does.
//
// SHAPE: "same" (default), A's size; "full", size(A) + size(SE) - 1, A padded with the class
// maximum (before it by c, after it by size - 1 - c, where c = floor((size - 1) / 2) is the 0-based
// centre); "valid", max(size(A) - size(SE) + 1, 0), the elements that every member reaches from
// inside A (from c on in the "same" result). For a sequence the sizes add up pass by pass. An
// empty A gives an empty result of its own size.
#include <ndmex/ndmex.h>

#include "MorphologyCall.h"

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] { morphology_call::Call<false>(nlhs, plhs, nrhs, prhs); });
}
