/*
 * Passes a module's array requests straight through to the host and hands the host's answer back
 * by the same path. Dimension lists, linear indices and sparse index vectors cross through the
 * host's `_730` entry points, while the other calls use the plain names. Nothing is remembered
 * between calls, so the exports need no set-up and no order among themselves beyond what the
 * host's arrays require. The only values worked out here are the complexity argument and the
 * function-handle test.
 */
#include <mxbridge/mxbridge.h>

#include <mxhost/MexApi.h>
#include <mxhost/MxApi.h>

// Every export calls one host function with its arguments unchanged and in order, and returns the
// host's result unchanged. The host's class-ID and complexity enumerations are int-sized, so the
// int values cross as they are.

namespace {

// Picks the enumerator by name because C++ has no implicit conversion from bool to an enumeration.
mxComplexity Complexity(bool isComplex) { return isComplex ? mxCOMPLEX : mxREAL; }

}  // namespace

extern "C" {

void _mx2nd_DestroyArray(mxArray* array) { mxDestroyArray(array); }
mxArray* _mx2nd_DuplicateArray(const mxArray* array) { return mxDuplicateArray(array); }

// Compares the class ID instead of asking a host predicate, so the answer agrees with
// _mx2nd_GetClassID on the same array.
bool _mx2nd_IsFunctionHandle(const mxArray* array) {
  return mxGetClassID(array) == mxFUNCTION_CLASS;
}
bool _mx2nd_IsSparse(const mxArray* array) { return mxIsSparse(array); }
bool _mx2nd_IsStruct(const mxArray* array) { return mxIsStruct(array); }
bool _mx2nd_IsCell(const mxArray* array) { return mxIsCell(array); }
bool _mx2nd_IsNumeric(const mxArray* array) { return mxIsNumeric(array); }
bool _mx2nd_IsEmpty(const mxArray* array) { return mxIsEmpty(array); }
bool _mx2nd_IsComplex(const mxArray* array) { return mxIsComplex(array); }
bool _mx2nd_IsLogical(const mxArray* array) { return mxIsLogical(array); }
bool _mx2nd_IsChar(const mxArray* array) { return mxIsChar(array); }

int _mx2nd_GetClassID(const mxArray* array) { return mxGetClassID(array); }
size_t _mx2nd_GetM(const mxArray* array) { return mxGetM(array); }
size_t _mx2nd_GetN(const mxArray* array) { return mxGetN(array); }
mwSize _mx2nd_GetNumberOfDimensions(const mxArray* array) {
  return mxGetNumberOfDimensions_730(array);
}
const mwSize* _mx2nd_GetDimensions(const mxArray* array) { return mxGetDimensions_730(array); }

double* _mx2nd_GetPr(const mxArray* array) { return mxGetPr(array); }
double* _mx2nd_GetPi(const mxArray* array) { return mxGetPi(array); }
mwIndex* _mx2nd_GetIr(const mxArray* array) { return mxGetIr_730(array); }
mwIndex* _mx2nd_GetJc(const mxArray* array) { return mxGetJc_730(array); }

int _mx2nd_GetString(const mxArray* array, char* buffer, mwSize length) {
  return mxGetString_730(array, buffer, length);
}
mxArray* _mx2nd_CreateString(const char* text) { return mxCreateString(text); }

// The cast on classId checks no range: a number such as 17 reaches the host as it is, and refusing
// it is left to the host.
mxArray* _mx2nd_CreateNumericArray(mwSize ndim, const mwSize* dims, int classId, bool isComplex) {
  return mxCreateNumericArray_730(ndim, dims, static_cast<mxClassID>(classId),
                                  Complexity(isComplex));
}
mxArray* _mx2nd_CreateSparse(mwSize m, mwSize n, mwSize nzmax, bool isComplex) {
  return mxCreateSparse_730(m, n, nzmax, Complexity(isComplex));
}
mxArray* _mx2nd_CreateCellArray(mwSize ndim, const mwSize* dims) {
  return mxCreateCellArray_730(ndim, dims);
}
mxArray* _mx2nd_CreateStructArray(mwSize ndim, const mwSize* dims, int nfields,
                                  const char** fieldNames) {
  return mxCreateStructArray_730(ndim, dims, nfields, fieldNames);
}

mxArray* _mx2nd_GetCell(const mxArray* array, mwIndex index) {
  return mxGetCell_730(array, index);
}
// Nothing here frees what the slot held before, so a caller that replaces a cell has to keep hold
// of the old value.
void _mx2nd_SetCell(mxArray* array, mwIndex index, mxArray* value) {
  mxSetCell_730(array, index, value);
}

int _mx2nd_GetNumberOfFields(const mxArray* array) { return mxGetNumberOfFields(array); }
const char* _mx2nd_GetFieldNameByNumber(const mxArray* array, int field) {
  return mxGetFieldNameByNumber(array, field);
}
mxArray* _mx2nd_GetFieldByNumber(const mxArray* array, mwIndex index, int field) {
  return mxGetFieldByNumber_730(array, index, field);
}
void _mx2nd_SetFieldByNumber(mxArray* array, mwIndex index, int field, mxArray* value) {
  mxSetFieldByNumber_730(array, index, field, value);
}

// The return value is the host's status, not a count of outputs; those arrive through plhs.
int _mx2nd_CallFunction(int nlhs, mxArray** plhs, int nrhs, mxArray** prhs, const char* name) {
  return mexCallMATLAB(nlhs, plhs, nrhs, prhs, name);
}
void _mx2nd_WarnMsgTxt(const char* text) { mexWarnMsgTxt(text); }
// The host's error leaves through this frame, so a statement added after the call would not run.
void _mx2nd_ErrMsgTxt(const char* text) { mexErrMsgTxt(text); }

// Reads no input and leaves plhs unset, so a call to the bridge's own gateway yields no output.
void mexFunction(int, mxArray**, int, const mxArray**) {}

}  // extern "C"
