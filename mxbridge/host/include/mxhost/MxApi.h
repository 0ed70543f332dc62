#ifndef MXHOST_MXAPI_H
#define MXHOST_MXAPI_H

// The host's array API (libmx) as the bridge uses it: arrays of every class with column-major
// storage and 64-bit sizes, created, queried, filled, duplicated and destroyed. Large-array entry
// points carry the `_730` suffix.
//
// This host is our own stand-in for the real one. Errors are raised by throwing mxhost::HostError
// (a real host ends the module call instead); queries that have a natural "nothing" answer (a
// missing cell or field, a data pointer of a cell array) return null instead.
//
// Cost: queries are O(1); creation and duplication allocate and zero the element storage;
// destruction frees an array and, recursively, the cells and field values it owns.

#include <cstddef>
#include <stdexcept>
#include <string>

#include <mxhost/mxhost_export.h>

extern "C" {

typedef struct mxArray_tag mxArray;
typedef std::size_t mwSize;
typedef std::size_t mwIndex;
typedef unsigned short mxChar;

enum mxClassID : int {
  mxUNKNOWN_CLASS = 0,
  mxCELL_CLASS = 1,
  mxSTRUCT_CLASS = 2,
  mxLOGICAL_CLASS = 3,
  mxCHAR_CLASS = 4,
  mxVOID_CLASS = 5,
  mxDOUBLE_CLASS = 6,
  mxSINGLE_CLASS = 7,
  mxINT8_CLASS = 8,
  mxUINT8_CLASS = 9,
  mxINT16_CLASS = 10,
  mxUINT16_CLASS = 11,
  mxINT32_CLASS = 12,
  mxUINT32_CLASS = 13,
  mxINT64_CLASS = 14,
  mxUINT64_CLASS = 15,
  mxFUNCTION_CLASS = 16
};

enum mxComplexity : int { mxREAL = 0, mxCOMPLEX = 1 };

// Frees the array and everything it owns; null is accepted and ignored.
MXHOST_MX_API void mxDestroyArray(mxArray* array);
// A deep copy: cells and field values are duplicated too.
MXHOST_MX_API mxArray* mxDuplicateArray(const mxArray* array);

MXHOST_MX_API mxClassID mxGetClassID(const mxArray* array);
MXHOST_MX_API bool mxIsSparse(const mxArray* array);
MXHOST_MX_API bool mxIsStruct(const mxArray* array);
MXHOST_MX_API bool mxIsCell(const mxArray* array);
// Classes double to uint64, sparse included.
MXHOST_MX_API bool mxIsNumeric(const mxArray* array);
// True when any dimension is 0.
MXHOST_MX_API bool mxIsEmpty(const mxArray* array);
MXHOST_MX_API bool mxIsComplex(const mxArray* array);
MXHOST_MX_API bool mxIsLogical(const mxArray* array);
MXHOST_MX_API bool mxIsChar(const mxArray* array);

// Rows, and the product of all further dimensions.
MXHOST_MX_API std::size_t mxGetM(const mxArray* array);
MXHOST_MX_API std::size_t mxGetN(const mxArray* array);
// At least 2; trailing singleton dimensions beyond the second are dropped at creation.
MXHOST_MX_API mwSize mxGetNumberOfDimensions_730(const mxArray* array);
MXHOST_MX_API const mwSize* mxGetDimensions_730(const mxArray* array);

// The real and imaginary element storage of numeric, logical, char and sparse arrays, whatever
// their class (cast to the element type); null for other classes, for the imaginary part of a real
// array and possibly for an array with no elements.
MXHOST_MX_API double* mxGetPr(const mxArray* array);
MXHOST_MX_API double* mxGetPi(const mxArray* array);
// Row indices (capacity entries) and column starts (columns + 1 entries) of a sparse array;
// null for any other array.
MXHOST_MX_API mwIndex* mxGetIr_730(const mxArray* array);
MXHOST_MX_API mwIndex* mxGetJc_730(const mxArray* array);

// Copies at most length - 1 characters, column-major, and a terminating zero; characters above
// 255 become '?'. Returns 0 on success, 1 when the text was cut, the array is not char, the buffer
// is null or the length is 0 (nothing is written then).
MXHOST_MX_API int mxGetString_730(const mxArray* array, char* buffer, mwSize length);
// A 1 x strlen(text) char array.
MXHOST_MX_API mxArray* mxCreateString(const char* text);

// Numeric, logical (3) and char (4) classes; logical and char arrays are always real. Fewer than
// two dimensions are padded with 1 (none give 0 x 0). Elements start at zero.
MXHOST_MX_API mxArray* mxCreateNumericArray_730(mwSize ndim, const mwSize* dims, mxClassID classId,
                                               mxComplexity complexity);
// An m x n sparse double array with room for max(nzmax, 1) non-zeros, all column starts 0.
MXHOST_MX_API mxArray* mxCreateSparse_730(mwSize m, mwSize n, mwSize nzmax,
                                         mxComplexity complexity);
// Cells start empty (null).
MXHOST_MX_API mxArray* mxCreateCellArray_730(mwSize ndim, const mwSize* dims);
// Field names must be distinct and non-null; every field value starts empty (null).
MXHOST_MX_API mxArray* mxCreateStructArray_730(mwSize ndim, const mwSize* dims, int nfields,
                                              const char** fieldNames);

// The cell owned by the array at a linear index; null outside the array or for a non-cell array.
MXHOST_MX_API mxArray* mxGetCell_730(const mxArray* array, mwIndex index);
// The cell array takes ownership of `value`. The displaced value is not freed: the caller destroys
// it (after getting it) if it owns nothing else.
MXHOST_MX_API void mxSetCell_730(mxArray* array, mwIndex index, mxArray* value);

// 0 for an array that is not a struct.
MXHOST_MX_API int mxGetNumberOfFields(const mxArray* array);
// Null for a field number outside [0, fields) or a non-struct array.
MXHOST_MX_API const char* mxGetFieldNameByNumber(const mxArray* array, int field);
MXHOST_MX_API mxArray* mxGetFieldByNumber_730(const mxArray* array, mwIndex index, int field);
// Ownership as for mxSetCell_730.
MXHOST_MX_API void mxSetFieldByNumber_730(mxArray* array, mwIndex index, int field,
                                          mxArray* value);

}  // extern "C"

namespace mxhost {

/// The host's error, thrown where a real host would end the module call with an error message:
/// by mexErrMsgTxt, and by any host function given arguments it cannot serve.
///
///     try { _mx2nd_ErrMsgTxt("bad input"); }
///     catch (const mxhost::HostError& e) { EXPECT_STREQ(e.what(), "bad input"); }
class MXHOST_MX_API HostError : public std::runtime_error {
public:
  explicit HostError(const std::string& message);
  ~HostError() override;
};

}  // namespace mxhost

#endif
