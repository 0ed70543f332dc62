/*
 * Defines the host functions with C linkage, so that the bridge's calls land here, and gives them
 * a common shape: Log widens the arguments and appends an entry to g_calls, then Result converts
 * g_result to the return type. Functions returning nothing only log, and mexErrMsgTxt throws after
 * logging. A test calls Reset to choose the result and empty the log, then the bridge, then Calls
 * to read what arrived.
 */
#include "RecordingHost.h"

#include <mxhost/MexApi.h>
#include <mxhost/MxApi.h>

#include <stdexcept>
#include <type_traits>

namespace {

std::vector<recording::Call> g_calls;
std::uint64_t g_result = 0;

template <class T>
std::uint64_t Widen(T value) {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<std::uintptr_t>(value);
  } else if constexpr (std::is_enum_v<T>) {
    // std::is_signed_v is false for enums, so they get a branch of their own to be sign-extended
    // like ints: -2147483647 is logged as 0xffffffff80000001.
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  } else if constexpr (std::is_signed_v<T>) {
    return static_cast<std::uint64_t>(static_cast<std::int64_t>(value));
  } else {
    return static_cast<std::uint64_t>(value);
  }
}

template <class... A>
void Log(const char* function, A... args) {
  // Each argument is widened according to its own static type, and the order of the call is kept.
  g_calls.push_back({function, {Widen(args)...}});
}

template <class T>
T Result() {
  if constexpr (std::is_pointer_v<T>) {
    return reinterpret_cast<T>(static_cast<std::uintptr_t>(g_result));
  } else if constexpr (std::is_same_v<T, bool>) {
    return g_result != 0;
  } else if constexpr (std::is_enum_v<T>) {
    // Goes through int, so only the low 32 bits count: 0xfedcba9887654321 becomes -2023406815.
    return static_cast<T>(static_cast<int>(g_result));
  } else {
    return static_cast<T>(g_result);
  }
}

}  // namespace

namespace recording {

void Reset(std::uint64_t result) {
  g_calls.clear();
  g_result = result;
}

// Returns a copy, so the entries a test holds survive the next Reset.
std::vector<Call> Calls() { return g_calls; }

}  // namespace recording

extern "C" {

void mxDestroyArray(mxArray* a) { Log("mxDestroyArray", a); }
mxArray* mxDuplicateArray(const mxArray* a) {
  Log("mxDuplicateArray", a);
  return Result<mxArray*>();
}
mxClassID mxGetClassID(const mxArray* a) {
  Log("mxGetClassID", a);
  return Result<mxClassID>();
}

// The function and its logged name come from the same token, so they cannot drift apart.
#define RECORD_PREDICATE(name)   \
  bool name(const mxArray* a) {  \
    Log(#name, a);               \
    return Result<bool>();       \
  }
RECORD_PREDICATE(mxIsSparse)
RECORD_PREDICATE(mxIsStruct)
RECORD_PREDICATE(mxIsCell)
RECORD_PREDICATE(mxIsNumeric)
RECORD_PREDICATE(mxIsEmpty)
RECORD_PREDICATE(mxIsComplex)
RECORD_PREDICATE(mxIsLogical)
RECORD_PREDICATE(mxIsChar)
#undef RECORD_PREDICATE

#define RECORD_QUERY(type, name)  \
  type name(const mxArray* a) {   \
    Log(#name, a);                \
    return Result<type>();        \
  }
RECORD_QUERY(std::size_t, mxGetM)
RECORD_QUERY(std::size_t, mxGetN)
RECORD_QUERY(mwSize, mxGetNumberOfDimensions_730)
RECORD_QUERY(const mwSize*, mxGetDimensions_730)
RECORD_QUERY(double*, mxGetPr)
RECORD_QUERY(double*, mxGetPi)
RECORD_QUERY(mwIndex*, mxGetIr_730)
RECORD_QUERY(mwIndex*, mxGetJc_730)
RECORD_QUERY(int, mxGetNumberOfFields)
#undef RECORD_QUERY

int mxGetString_730(const mxArray* a, char* buffer, mwSize length) {
  // The buffer's address is logged and nothing is written to it, which lets the test pair eight
  // bytes with a length above 2^32.
  Log("mxGetString_730", a, buffer, length);
  return Result<int>();
}
mxArray* mxCreateString(const char* text) {
  Log("mxCreateString", text);
  return Result<mxArray*>();
}
mxArray* mxCreateNumericArray_730(mwSize ndim, const mwSize* dims, mxClassID classId,
                                  mxComplexity complexity) {
  // The complexity is logged as a number; the test expects 1 for true and 0 for false.
  Log("mxCreateNumericArray_730", ndim, dims, classId, complexity);
  return Result<mxArray*>();
}
mxArray* mxCreateSparse_730(mwSize m, mwSize n, mwSize nzmax, mxComplexity complexity) {
  Log("mxCreateSparse_730", m, n, nzmax, complexity);
  return Result<mxArray*>();
}
mxArray* mxCreateCellArray_730(mwSize ndim, const mwSize* dims) {
  Log("mxCreateCellArray_730", ndim, dims);
  return Result<mxArray*>();
}
mxArray* mxCreateStructArray_730(mwSize ndim, const mwSize* dims, int nfields,
                                 const char** fieldNames) {
  Log("mxCreateStructArray_730", ndim, dims, nfields, fieldNames);
  return Result<mxArray*>();
}
mxArray* mxGetCell_730(const mxArray* a, mwIndex index) {
  Log("mxGetCell_730", a, index);
  return Result<mxArray*>();
}
void mxSetCell_730(mxArray* a, mwIndex index, mxArray* value) {
  Log("mxSetCell_730", a, index, value);
}
const char* mxGetFieldNameByNumber(const mxArray* a, int field) {
  Log("mxGetFieldNameByNumber", a, field);
  return Result<const char*>();
}
mxArray* mxGetFieldByNumber_730(const mxArray* a, mwIndex index, int field) {
  Log("mxGetFieldByNumber_730", a, index, field);
  return Result<mxArray*>();
}
void mxSetFieldByNumber_730(mxArray* a, mwIndex index, int field, mxArray* value) {
  Log("mxSetFieldByNumber_730", a, index, field, value);
}
int mexCallMATLAB(int nlhs, mxArray** plhs, int nrhs, mxArray** prhs, const char* name) {
  Log("mexCallMATLAB", nlhs, plhs, nrhs, prhs, name);
  return Result<int>();
}
void mexWarnMsgTxt(const char* text) { Log("mexWarnMsgTxt", text); }
void mexErrMsgTxt(const char* text) {
  // Logged before the throw, which ends the function, so the test still finds the call after
  // catching the exception on the bridge's far side.
  Log("mexErrMsgTxt", text);
  throw std::runtime_error("mexErrMsgTxt");
}

}  // extern "C"
