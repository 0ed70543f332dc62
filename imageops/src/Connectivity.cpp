#include <imageops/Connectivity.h>

namespace imageops {

ArrayNT<unsigned char> ConnectivityMask(int connectivity, int dims) {
  Exception::Verify(dims >= 1, "ConnectivityMask: the arrays need at least one dimension",
                    __FILE__, __LINE__, 0);
  int maskDims = dims, reach = dims;  // 0: the full neighbourhood
  switch (connectivity) {
    case 0: break;
    case 4: maskDims = 2; reach = 1; break;
    case 8: maskDims = 2; reach = 2; break;
    case 6: maskDims = 3; reach = 1; break;
    case 18: maskDims = 3; reach = 2; break;
    case 26: maskDims = 3; reach = 3; break;
    default:
      Exception::Verify(false, "ConnectivityMask: the connectivity must be 0, 4, 8, 6, 18 or 26",
                        __FILE__, __LINE__, 0);
  }
  // Beyond the arrays' dimensions only the centre slice (subscript 1) lies inside.
  if (maskDims > dims) maskDims = dims;
  // 3^19 elements still fit an int, and so do the steps Reconstruct derives from them.
  Exception::Verify(maskDims <= 19, "ConnectivityMask: a mask of more than 19 dimensions",
                    __FILE__, __LINE__, 0);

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
