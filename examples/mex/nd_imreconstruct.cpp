// nd_imreconstruct(MARKER, MASK[, CONN]): grey reconstruction by dilation of MARKER under MASK.
//
// MARKER and MASK: the same class (logical, uint8, uint16, int16, single or double) and size; a
// marker above the mask is clipped to it. CONN: 4 or 8 (2-D), 6, 18 or 26 (3-D); by default 8 for
// a 2-D array, 26 for a 3-D one and the full 3 x ... x 3 neighbourhood beyond. A connectivity of
// more dimensions than the arrays is taken at its centre slice (6 acts as 4 on a 2-D array, 18 and
// 26 as 8); one of fewer dimensions acts within each plane or volume.
#include <cmath>
#include <string>

#include "MexModule.h"
#include "Reconstruction.h"

namespace {

// The connectivity mask of a CONN value, 3 x 3 or 3 x 3 x 3: the centre and every neighbour
// whose subscripts differ from it in at most `reach` dimensions.
ArrayNT<unsigned char> ConnectivityMask(int dims, int reach) {
  CVector2<int> extents(dims);
  for (int d = 0; d < dims; ++d) extents[d] = 3;
  ArrayNT<unsigned char> mask(extents);
  unsigned char* out = mask.GetOriginPtr();
  for (Strider s = mask.GetStrider(); !s.isEnd(); ++s) {
    int differ = 0;
    for (int d = 0; d < dims; ++d) differ += s.GetIndex()[d] != 1;
    out[s.GetCurrentIndex()] = differ <= reach;
  }
  return mask;
}

// The connectivity for arrays of `imageDims` dimensions: CONN's mask, or its centre slice when it
// has more dimensions than the arrays.
ArrayNT<unsigned char> Connectivity(const mxArray* conn, int imageDims) {
  int dims = imageDims, reach = imageDims;  // default: the full neighbourhood
  if (conn != nullptr) {
    const double value = ndmex::ScalarValue(conn, "CONN");
    // Compared before the conversion: a NaN or a value beyond int has no int to convert to.
    const bool whole = value >= 4 && value <= 26 && std::floor(value) == value;
    switch (whole ? static_cast<int>(value) : 0) {
      case 4: dims = 2; reach = 1; break;
      case 8: dims = 2; reach = 2; break;
      case 6: dims = 3; reach = 1; break;
      case 18: dims = 3; reach = 2; break;
      case 26: dims = 3; reach = 3; break;
      default: ndmex::Fail("CONN must be 4, 8, 6, 18 or 26");
    }
  }
  // Beyond the arrays' dimensions only the centre (subscript 1) lies inside: leave those out.
  if (dims > imageDims) dims = imageDims;
  return ConnectivityMask(dims, reach);
}

template <typename T>
void Run(const mxArray* marker, const mxArray* mask, const ArrayNT<unsigned char>& conn,
         const CVector2<int>& extents, mxArray* result) {
  if (ndmex::NumElements(marker, "MARKER") == 0) return;
  ArrayNT<T> j(CVector2<int>(0)), i(CVector2<int>(0)), r(CVector2<int>(0));
  j.Wrap(ndmex::Data<T>(marker), extents);
  i.Wrap(ndmex::Data<T>(mask), extents);
  r.Wrap(ndmex::Data<T>(result), extents);
  Reconstruct<T>(j, i, conn, r);
}

}  // namespace

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] {
    using namespace ndmex;
    CheckArgCount(nrhs, 2, 3, nlhs, 1);
    CheckRealNumeric(prhs[0], "MARKER", {kLogical, kUInt8, kUInt16, kInt16, kSingle, kDouble});
    CheckRealNumeric(prhs[1], "MASK", {kLogical, kUInt8, kUInt16, kInt16, kSingle, kDouble});
    const int classId = _mx2nd_GetClassID(prhs[0]);
    if (_mx2nd_GetClassID(prhs[1]) != classId)
      Fail(std::string("MARKER and MASK must be of the same class (got ") + ClassName(classId) +
           " and " + ClassName(prhs[1]) + ")");
    if (!SameSizeAndClass(prhs[0], prhs[1])) Fail("MARKER and MASK must be of the same size");
    const CVector2<int> extents = Extents(prhs[0], "MARKER");
    Extents(prhs[1], "MASK");
    const ArrayNT<unsigned char> conn =
        Connectivity(nrhs > 2 ? prhs[2] : nullptr, extents.GetSize());

    mxArray* result = CreateOutputLike(prhs[0], classId);
    plhs[0] = result;
    switch (classId) {
      case kLogical:
      case kUInt8: Run<unsigned char>(prhs[0], prhs[1], conn, extents, result); break;
      case kUInt16: Run<unsigned short>(prhs[0], prhs[1], conn, extents, result); break;
      case kInt16: Run<short>(prhs[0], prhs[1], conn, extents, result); break;
      case kSingle: Run<float>(prhs[0], prhs[1], conn, extents, result); break;
      default: Run<double>(prhs[0], prhs[1], conn, extents, result); break;
    }
  });
}
