// nd_imdilate(A, SE[, SHAPE]): grey dilation of an N-D array, as the image package's imdilate.
//
// A: logical, uint8, int8, uint16, int16, uint32, int32, uint64, int64, single or double, of any
// number of dimensions. SE: a real array of 0s and 1s of any class (a flat neighbourhood), or a
// strel object, flat or not, whose whole neighbourhood (getnhood) is taken, with its heights
// (getheight) when it is not flat (isflat); a sequence from getsequence counts as its composite
// neighbourhood. The neighbourhood is centred on floor((size + 1) / 2) (1-based) in each dimension.
// The result at every element x is the maximum of A(x - offset) + height(offset) over the members
// (the neighbourhood reflected through its centre; heights are 0 for a flat one). Heights are
// first rounded to A's class (integers: to the nearest, halves away from zero, saturated), sums
// saturate at the class limits; a logical A takes only flat structuring elements. Outside A
// nothing counts: an element none of whose members lies inside gets the class minimum (false,
// -Inf). NaN never wins.
//
// SHAPE: "same" (default), A's size; "full", size(A) + size(SE) - 1, A padded with the class
// minimum (before it by size - 1 - c, after it by c, where c = floor((size - 1) / 2) is the 0-based
// centre); "valid", max(size(A) - size(SE) + 1, 0), the elements that every member reaches from
// inside A (from size - 1 - c on in the "same" result). An empty A gives an empty result of its own
// size.
#include <ndmex/ndmex.h>

#include "MorphologyCall.h"

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] { morphology_call::Call<true>(nlhs, plhs, nrhs, prhs); });
}
