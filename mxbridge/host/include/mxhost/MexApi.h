#ifndef MXHOST_MEXAPI_H
#define MXHOST_MEXAPI_H

// The host's module services (libmex) as the bridge uses them: calling host functions, warnings
// and errors. Host functions are registered by the embedding program (see HostTesting.h).
//
// Cost: a call looks its function up by name (one map lookup under a lock); a warning appends its
// text to the host's record.

#include <mxhost/MxApi.h>
#include <mxhost/mxhost_export.h>

extern "C" {

// Calls the registered function `name` and returns its status. "feval" with a function handle as
// the first input calls the handle's function with the remaining inputs. An unknown name, a null
// name, negative counts or null slots for a positive count raise HostError.
MXHOST_MEX_API int mexCallMATLAB(int nlhs, mxArray** plhs, int nrhs, mxArray** prhs,
                                 const char* name);
// Records the text among the host's warnings.
MXHOST_MEX_API void mexWarnMsgTxt(const char* text);
// Does not return: throws mxhost::HostError carrying the text (a real host unwinds the module call
// by its own means).
[[noreturn]] MXHOST_MEX_API void mexErrMsgTxt(const char* text);

}  // extern "C"

#endif
