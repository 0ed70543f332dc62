// nd_imerode(A, NHOOD): flat grey erosion of an N-D array by a 0/1 neighbourhood.
#include "MexModule.h"
#include "MorphModule.h"

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] { MorphModule(MorphOp::Erode, nlhs, plhs, nrhs, prhs); });
}
