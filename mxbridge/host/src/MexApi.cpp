#include <mxhost/HostTesting.h>
#include <mxhost/MexApi.h>

#include <cstring>
#include <map>
#include <mutex>

namespace {

// The host's process-wide state: the callable functions and the warnings issued so far.
struct HostState {
  std::mutex mutex;
  std::map<std::string, mxhost::Function> functions;
  std::vector<std::string> warnings;
};

HostState& State() {
  static HostState state;
  return state;
}

mxhost::Function Lookup(const std::string& name) {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  const auto found = state.functions.find(name);
  if (found == state.functions.end()) throw mxhost::HostError("Undefined function '" + name + "'.");
  return found->second;
}

}  // namespace

namespace mxhost {

void RegisterFunction(const std::string& name, Function function) {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.functions[name] = std::move(function);
}

void ClearFunctions() {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.functions.clear();
}

std::vector<std::string> Warnings() {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  return state.warnings;
}

void ClearWarnings() {
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.warnings.clear();
}

}  // namespace mxhost

extern "C" {

int mexCallMATLAB(int nlhs, mxArray** plhs, int nrhs, mxArray** prhs, const char* name) {
  if (!name) throw mxhost::HostError("Null function name.");
  if (nlhs < 0 || nrhs < 0) throw mxhost::HostError("Negative argument count.");
  if ((nlhs > 0 && !plhs) || (nrhs > 0 && !prhs)) throw mxhost::HostError("Null argument slots.");
  // feval(handle, args...) calls the function the handle names with the remaining inputs.
  if (std::strcmp(name, "feval") == 0 && nrhs > 0 && prhs[0] &&
      mxGetClassID(prhs[0]) == mxFUNCTION_CLASS) {
    const mxhost::Function function = Lookup(mxhost::GetFunctionHandleName(prhs[0]));
    return function(nlhs, plhs, nrhs - 1, prhs + 1);
  }
  // The function is copied out of the registry so that it may itself call or register functions.
  const mxhost::Function function = Lookup(name);
  return function(nlhs, plhs, nrhs, prhs);
}

void mexWarnMsgTxt(const char* text) {
  if (!text) throw mxhost::HostError("Null warning text.");
  HostState& state = State();
  std::lock_guard<std::mutex> lock(state.mutex);
  state.warnings.emplace_back(text);
}

void mexErrMsgTxt(const char* text) { throw mxhost::HostError(text ? text : ""); }

}  // extern "C"
