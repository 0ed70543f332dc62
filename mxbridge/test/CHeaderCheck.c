/* The bridge header compiled as C: a module written in C creates, fills, reads and frees an array. */
#include <mxbridge/mxbridge.h>

int mxbridge_c_round_trip(void);

int mxbridge_c_round_trip(void) {
  const mwSize dims[2] = {2, 2};
  mxArray* a = _mx2nd_CreateNumericArray(2, dims, 6, false);
  double* p = _mx2nd_GetPr(a);
  double sum = 0;
  int i;
  for (i = 0; i < 4; ++i) p[i] = i + 1;
  for (i = 0; i < 4; ++i) sum += p[i];
  if (!_mx2nd_IsNumeric(a) || _mx2nd_IsComplex(a)) sum = -1;
  _mx2nd_DestroyArray(a);
  return (int)sum;
}
