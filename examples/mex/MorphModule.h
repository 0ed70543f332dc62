#ifndef NDMEX_MORPHMODULE_H
#define NDMEX_MORPHMODULE_H

#include <mxbridge/mxbridge.h>

#include "Morphology.h"

/// The body of nd_imdilate and nd_imerode: checks the arguments (A of class logical, uint8,
/// uint16, int16, single or double; NHOOD a real array of 0s and 1s of any class), wraps the host's
/// memory without copying and writes the result into a new host array of A's class and size.
///
/// The neighbourhood's centre is (size - 1) / 2 per dimension (0-based; the lower middle for even
/// sizes), erosion reads at +offset and dilation at -offset from it, and outside the array the
/// padding never wins. Dimensions of NHOOD beyond those of A are taken at their centre slice (A has
/// extent 1 there, so only that slice can reach inside); members that cannot reach inside A are
/// dropped before the tables are built.
void MorphModule(MorphOp op, int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs);

#endif
