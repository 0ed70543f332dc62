// B = times_two(A): every element of a real double array, doubled.
#include <ndmex/ndmex.h>

// Checks the argument count and class first, since the double pointers rely on them, then fills a
// new output in one serial pass.
void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] {
    ndmex::CheckArgCount(nrhs, 1, 1, nlhs, 1);
    ndmex::CheckRealNumeric(prhs[0], "A", {ndmex::kDouble});
    const int n = ndmex::NumElements(prhs[0], "A");
    plhs[0] = ndmex::CreateOutputLike(prhs[0], ndmex::kDouble);
    const double* in = ndmex::Data<double>(prhs[0]);
    double* out = ndmex::Data<double>(plhs[0]);
    // Both arrays have the same size, so one linear index serves both; with n = 0 nothing is
    // written.
    for (int i = 0; i < n; ++i) out[i] = 2 * in[i];
  });
}
