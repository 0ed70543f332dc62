#ifndef MXBRIDGE_MXBRIDGE_H
#define MXBRIDGE_MXBRIDGE_H

/* The bridge to the host's array API: plain C functions with unmangled names, each calling exactly
 * one host function (the large-array entry point wherever sizes or indices cross) and handing back
 * its result. Extension modules reach the host's arrays through these exports alone; this header
 * needs no host header and compiles as C and as C++.
 *
 *     mwSize dims[2] = {3, 4};
 *     mxArray* a = _mx2nd_CreateNumericArray(2, dims, 6, false);   // 3 x 4 double, real
 *     double* p = _mx2nd_GetPr(a);
 *     _mx2nd_DestroyArray(a);
 *
 * Cost: one extra call per host call; the bridge checks nothing, keeps no state and takes no lock,
 * so every error (null pointers, bad indices) is the host's to handle. */

#include <stddef.h>

#include <mxbridge/mxbridge_export.h>

#ifdef __cplusplus
extern "C" {
#else
#include <stdbool.h>
#endif

/* The host's array, opaque to the bridge's callers. */
typedef struct mxArray_tag mxArray;
/* Sizes and indices are 64 bits wide everywhere the bridge takes or returns them. */
typedef size_t mwSize;
typedef size_t mwIndex;
typedef char mxbridge_sizes_are_64_bits[sizeof(mwSize) == 8 ? 1 : -1];

MXBRIDGE_API void _mx2nd_DestroyArray(mxArray* array);
MXBRIDGE_API mxArray* _mx2nd_DuplicateArray(const mxArray* array);

/* True exactly when the host reports the function-handle class (16). */
MXBRIDGE_API bool _mx2nd_IsFunctionHandle(const mxArray* array);
MXBRIDGE_API bool _mx2nd_IsSparse(const mxArray* array);
MXBRIDGE_API bool _mx2nd_IsStruct(const mxArray* array);
MXBRIDGE_API bool _mx2nd_IsCell(const mxArray* array);
MXBRIDGE_API bool _mx2nd_IsNumeric(const mxArray* array);
MXBRIDGE_API bool _mx2nd_IsEmpty(const mxArray* array);
MXBRIDGE_API bool _mx2nd_IsComplex(const mxArray* array);
MXBRIDGE_API bool _mx2nd_IsLogical(const mxArray* array);
MXBRIDGE_API bool _mx2nd_IsChar(const mxArray* array);

/* The host's class ID: 0 unknown, 1 cell, 2 struct, 3 logical, 4 char, 5 void, 6 double, 7 single,
 * 8 to 15 int8, uint8, int16, uint16, int32, uint32, int64, uint64, 16 function handle. */
MXBRIDGE_API int _mx2nd_GetClassID(const mxArray* array);
MXBRIDGE_API size_t _mx2nd_GetM(const mxArray* array);
MXBRIDGE_API size_t _mx2nd_GetN(const mxArray* array);
MXBRIDGE_API mwSize _mx2nd_GetNumberOfDimensions(const mxArray* array);
MXBRIDGE_API const mwSize* _mx2nd_GetDimensions(const mxArray* array);

MXBRIDGE_API double* _mx2nd_GetPr(const mxArray* array);
MXBRIDGE_API double* _mx2nd_GetPi(const mxArray* array);
MXBRIDGE_API mwIndex* _mx2nd_GetIr(const mxArray* array);
MXBRIDGE_API mwIndex* _mx2nd_GetJc(const mxArray* array);

/* Copies at most length - 1 characters and a terminating zero; 0 on success, 1 when truncated or
 * when the array is not a char array. */
MXBRIDGE_API int _mx2nd_GetString(const mxArray* array, char* buffer, mwSize length);
MXBRIDGE_API mxArray* _mx2nd_CreateString(const char* text);

/* `isComplex` becomes the host's complexity argument: 1 when true, 0 when false. */
MXBRIDGE_API mxArray* _mx2nd_CreateNumericArray(mwSize ndim, const mwSize* dims, int classId,
                                                bool isComplex);
MXBRIDGE_API mxArray* _mx2nd_CreateSparse(mwSize m, mwSize n, mwSize nzmax, bool isComplex);
MXBRIDGE_API mxArray* _mx2nd_CreateCellArray(mwSize ndim, const mwSize* dims);
MXBRIDGE_API mxArray* _mx2nd_CreateStructArray(mwSize ndim, const mwSize* dims, int nfields,
                                               const char** fieldNames);

MXBRIDGE_API mxArray* _mx2nd_GetCell(const mxArray* array, mwIndex index);
MXBRIDGE_API void _mx2nd_SetCell(mxArray* array, mwIndex index, mxArray* value);

MXBRIDGE_API int _mx2nd_GetNumberOfFields(const mxArray* array);
MXBRIDGE_API const char* _mx2nd_GetFieldNameByNumber(const mxArray* array, int field);
MXBRIDGE_API mxArray* _mx2nd_GetFieldByNumber(const mxArray* array, mwIndex index, int field);
MXBRIDGE_API void _mx2nd_SetFieldByNumber(mxArray* array, mwIndex index, int field,
                                          mxArray* value);

/* Calls the host function `name` with nrhs inputs; it fills nlhs output slots. */
MXBRIDGE_API int _mx2nd_CallFunction(int nlhs, mxArray** plhs, int nrhs, mxArray** prhs,
                                     const char* name);
MXBRIDGE_API void _mx2nd_WarnMsgTxt(const char* text);
/* Raises the host's error; does not return to the caller. */
MXBRIDGE_API void _mx2nd_ErrMsgTxt(const char* text);

/* The module gateway; the bridge's body is empty, and each module defines its own. */
MXBRIDGE_GATEWAY_API void mexFunction(int nlhs, mxArray** plhs, int nrhs,
                                      const mxArray** prhs);

#ifdef __cplusplus
}
#endif

#endif
