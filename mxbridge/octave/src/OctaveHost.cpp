// The large-array (`_730`) host functions the bridge calls, for GNU Octave, which has only the
// plain names. Each calls Octave's own function. Octave's sizes and indices are signed 64-bit; the
// bridge's are unsigned 64-bit: values up to INT64_MAX cross unchanged (same width, same bits),
// larger ones are refused through Octave's error call, which ends the module call.
//
// Nothing here has a plain host name: a definition of, say, mxGetPr would shadow Octave's own.
#include <cstddef>
#include <cstdint>
#include <limits>

#include <mex.h>

#define MXOCTAVE_API extern "C" __attribute__((visibility("default")))

namespace {

// The bridge's size and index type.
using BridgeSize = std::uint64_t;

static_assert(sizeof(mwSize) == sizeof(BridgeSize) && sizeof(mwIndex) == sizeof(BridgeSize),
              "the host's sizes and indices are 64 bits wide");

constexpr BridgeSize kLargest = static_cast<BridgeSize>(std::numeric_limits<mwSize>::max());

mwSize ToHost(BridgeSize value) {
  if (value > kLargest) mexErrMsgTxt("size or index too large for the host (above 2^63 - 1)");
  return static_cast<mwSize>(value);
}

// The dimensions as the host's type, after checking each; the signed and unsigned 64-bit types
// may alias each other, so the caller's array is handed on as it is.
const mwSize* ToHost(BridgeSize ndim, const BridgeSize* dims) {
  ToHost(ndim);
  for (BridgeSize k = 0; k < ndim; ++k) ToHost(dims[k]);
  return reinterpret_cast<const mwSize*>(dims);
}

}  // namespace

MXOCTAVE_API BridgeSize mxGetNumberOfDimensions_730(const mxArray* array) {
  return static_cast<BridgeSize>(mxGetNumberOfDimensions(array));
}

MXOCTAVE_API const BridgeSize* mxGetDimensions_730(const mxArray* array) {
  return reinterpret_cast<const BridgeSize*>(mxGetDimensions(array));
}

MXOCTAVE_API BridgeSize* mxGetIr_730(const mxArray* array) {
  return reinterpret_cast<BridgeSize*>(mxGetIr(array));
}

MXOCTAVE_API BridgeSize* mxGetJc_730(const mxArray* array) {
  return reinterpret_cast<BridgeSize*>(mxGetJc(array));
}

MXOCTAVE_API int mxGetString_730(const mxArray* array, char* buffer, BridgeSize length) {
  return mxGetString(array, buffer, ToHost(length));
}

MXOCTAVE_API mxArray* mxCreateNumericArray_730(BridgeSize ndim, const BridgeSize* dims,
                                               mxClassID classId, mxComplexity complexity) {
  const mwSize* hostDims = ToHost(ndim, dims);
  return mxCreateNumericArray(static_cast<mwSize>(ndim), hostDims, classId, complexity);
}

MXOCTAVE_API mxArray* mxCreateSparse_730(BridgeSize m, BridgeSize n, BridgeSize nzmax,
                                         mxComplexity complexity) {
  return mxCreateSparse(ToHost(m), ToHost(n), ToHost(nzmax), complexity);
}

MXOCTAVE_API mxArray* mxCreateCellArray_730(BridgeSize ndim, const BridgeSize* dims) {
  const mwSize* hostDims = ToHost(ndim, dims);
  return mxCreateCellArray(static_cast<mwSize>(ndim), hostDims);
}

MXOCTAVE_API mxArray* mxCreateStructArray_730(BridgeSize ndim, const BridgeSize* dims,
                                              int nfields, const char** fieldNames) {
  const mwSize* hostDims = ToHost(ndim, dims);
  return mxCreateStructArray(static_cast<mwSize>(ndim), hostDims, nfields, fieldNames);
}

MXOCTAVE_API mxArray* mxGetCell_730(const mxArray* array, BridgeSize index) {
  return mxGetCell(array, ToHost(index));
}

MXOCTAVE_API void mxSetCell_730(mxArray* array, BridgeSize index, mxArray* value) {
  mxSetCell(array, ToHost(index), value);
}

MXOCTAVE_API mxArray* mxGetFieldByNumber_730(const mxArray* array, BridgeSize index, int field) {
  return mxGetFieldByNumber(array, ToHost(index), field);
}

MXOCTAVE_API void mxSetFieldByNumber_730(mxArray* array, BridgeSize index, int field,
                                         mxArray* value) {
  mxSetFieldByNumber(array, ToHost(index), field, value);
}
