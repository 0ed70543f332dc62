#ifndef MXHOST_MXARRAYDATA_H
#define MXHOST_MXARRAYDATA_H

// The host's array record, private to libmx.

#include <string>
#include <vector>

#include <mxhost/MxApi.h>

struct mxArray_tag {
  mxClassID classId = mxUNKNOWN_CLASS;
  bool isComplex = false;
  bool isSparse = false;
  // At least two entries; their product is the element count.
  std::vector<mwSize> dims;
  // Element storage in units of double, which keeps every element type aligned; column-major.
  std::vector<double> real;
  std::vector<double> imag;
  // Sparse arrays: row index per stored entry, and columns + 1 column starts.
  std::vector<mwIndex> ir;
  std::vector<mwIndex> jc;
  // Cell arrays: one owned array (or null) per element. Struct arrays: one per element and field,
  // element-major (element * fields + field).
  std::vector<mxArray*> owned;
  std::vector<std::string> fieldNames;
  // Function handles: the name of the host function they call.
  std::string functionName;
};

#endif
