// N = nd_threads(): the threads the modules' block tasks run on, the caller's included.
// OLD = nd_threads(N): sets that count for the calls from now on and returns the previous one.
//
// N: a real scalar integer from 0 to 256 of any numeric class; 1 makes every module sequential,
// 0 sets the default again (the environment variable NDARRAY_THREADS, read anew, or the cores).
// The count belongs to the process: every module of the package shares one pool of workers
// (CThreadPool). Lowering it joins the workers beyond it at once. The answers of the modules are
// the same for every count.
#include <cmath>

#include <ndmex/ndmex.h>

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] {
    using namespace ndmex;
    CheckArgCount(nrhs, 0, 1, nlhs, 1);
    int previous = CThreadPool::GetThreadCount();
    if (nrhs == 1) {
      const double n = ScalarValue(prhs[0], "N");
      if (!(n >= 0 && n <= CThreadPool::kMaxThreads) || n != std::floor(n))
        Fail("N must be an integer from 0 to 256");
      previous = CThreadPool::SetThreadCount(static_cast<int>(n));
    }
    CVector2<int> scalar(2);
    scalar[0] = scalar[1] = 1;
    plhs[0] = CreateArray(scalar, kDouble);
    *Data<double>(plhs[0]) = previous;
  });
}
