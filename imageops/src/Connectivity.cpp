#include <imageops/Connectivity.h>

namespace imageops {

ArrayNT<unsigned char> ConnectivityMask(int connectivity, int dims) {
  Exception::Verify(dims >= 1, "ConnectivityMask: the arrays need at least one dimension", __FILE__,
                    __LINE__, 0);
  // The numbers: the mask's dimensions and how many subscripts a neighbour may change.
  struct Number {
    int value, dims, reach;
  };
  constexpr Number kNumbers[] = {{4, 2, 1}, {8, 2, 2}, {6, 3, 1}, {18, 3, 2}, {26, 3, 3}};
  int maskDims = dims, reach = dims;  // 0: the full neighbourhood
  bool known = connectivity == 0;
  for (const Number& n : kNumbers) {
    if (n.value != connectivity) continue;
    maskDims = n.dims;
    reach = n.reach;
    known = true;
  }
  Exception::Verify(known, "ConnectivityMask: the connectivity must be 0, 4, 8, 6, 18 or 26",
                    __FILE__, __LINE__, 0);
  // Beyond the arrays' dimensions only the centre slice (subscript 1) lies inside.
  if (maskDims > dims) maskDims = dims;
  // 3^19 elements still fit an int, and so do the steps Reconstruct derives from them.
  Exception::Verify(maskDims <= 19, "ConnectivityMask: a mask of more than 19 dimensions", __FILE__,
                    __LINE__, 0);

  CVector2<int> extents(maskDims);
  for (int d = 0; d < maskDims; ++d) extents[d] = 3;
  ArrayNT<unsigned char> mask(extents);
  unsigned char* out = mask.GetOriginPtr();
  for (Strider s = mask.GetStrider(); !s.isEnd(); ++s) {
    int differ = 0;
    for (int d = 0; d < maskDims; ++d) differ += s.GetIndex()[d] != 1;
    out[s.GetCurrentIndex()] = differ <= reach;
  }
  return mask;
}

}  // namespace imageops
