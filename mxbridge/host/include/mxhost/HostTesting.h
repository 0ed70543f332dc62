#ifndef MXHOST_HOSTTESTING_H
#define MXHOST_HOSTTESTING_H

// Controls of our host that a real host offers by other means: registering the functions that
// mexCallMATLAB reaches, reading the recorded warnings, making function handles and counting live
// arrays. For tests and embedding programs only; every control is thread-safe. The array controls
// live in libmx, the function and warning controls in libmex.

#include <cstddef>
#include <functional>
#include <string>
#include <vector>

#include <mxhost/MxApi.h>
#include <mxhost/mxhost_export.h>

namespace mxhost {

/// A host function as mexCallMATLAB calls it: output count, output slots, input count, inputs;
/// returns the status handed back to the caller.
using Function = std::function<int(int nlhs, mxArray** plhs, int nrhs, mxArray** prhs)>;

/// Makes `name` callable through mexCallMATLAB, replacing any earlier function of that name.
MXHOST_MEX_API void RegisterFunction(const std::string& name, Function function);
/// Forgets every registered function.
MXHOST_MEX_API void ClearFunctions();

/// The texts passed to mexWarnMsgTxt since the last ClearWarnings, oldest first.
MXHOST_MEX_API std::vector<std::string> Warnings();
MXHOST_MEX_API void ClearWarnings();

/// A 1 x 1 function handle (class 16) naming a host function; free it with mxDestroyArray.
MXHOST_MX_API mxArray* CreateFunctionHandle(const std::string& name);
/// The function a handle names; HostError for any other array.
MXHOST_MX_API std::string GetFunctionHandleName(const mxArray* handle);

/// Arrays created and not yet destroyed, owned ones (cells, field values) included.
MXHOST_MX_API std::size_t LiveArrays();

}  // namespace mxhost

#endif
