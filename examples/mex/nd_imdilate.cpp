// nd_imdilate(A, NHOOD): flat grey dilation of an N-D array by a 0/1 neighbourhood.
#include "MexModule.h"
#include "MorphModule.h"

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] { MorphModule(MorphOp::Dilate, nlhs, plhs, nrhs, prhs); });
}
