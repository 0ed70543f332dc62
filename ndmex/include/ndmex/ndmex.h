#ifndef NDMEX_NDMEX_H
#define NDMEX_NDMEX_H

// The module toolkit in one include: the module boundary (Run, Fail), the argument checks, typed
// access to host arrays with the class dispatch, host-made outputs, and the rule that only the
// thread that entered Run calls the host (HostThread.h). With it come the arrays
// (<ndarray/ndarray.h>), the block tasks (<blockpar/blockpar.h>) and the bridge to the host
// (<mxbridge/mxbridge.h>). A module includes this header and defines mexFunction:
//
//     #include <ndmex/ndmex.h>
//
//     void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
//       ndmex::Run([&] {
//         ndmex::CheckArgCount(nrhs, 1, 1, nlhs, 1);
//         ndmex::CheckRealNumeric(prhs[0], "A", {ndmex::kDouble});
//         plhs[0] = ndmex::CreateOutputLike(prhs[0], ndmex::kDouble);
//         ...                     // host calls here; a concurrent run's tasks make none
//       });
//     }

#include <blockpar/blockpar.h>
#include <mxbridge/mxbridge.h>
#include <ndarray/ndarray.h>

#include <ndmex/Checks.h>
#include <ndmex/ClassId.h>
#include <ndmex/Data.h>
#include <ndmex/HostThread.h>
#include <ndmex/Outputs.h>
#include <ndmex/Run.h>

#endif
