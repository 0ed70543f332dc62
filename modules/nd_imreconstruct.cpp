// nd_imreconstruct(MARKER, MASK[, CONN]): grey reconstruction by dilation of MARKER under MASK.
//
// MARKER and MASK: the same class (logical, uint8, uint16, int16, single or double) and size; a
// marker above the mask is clipped to it. CONN: 4 or 8 (2-D), 6, 18 or 26 (3-D); by default 8 for
// a 2-D array, 26 for a 3-D one and the full 3 x ... x 3 neighbourhood beyond. A connectivity of
// more dimensions than the arrays is taken at its centre slice (6 acts as 4 on a 2-D array, 18 and
// 26 as 8); one of fewer dimensions acts within each plane or volume.
#include <cmath>
#include <string>

#include <imageops/imageops.h>
#include <ndmex/ImageArguments.h>
#include <ndmex/ndmex.h>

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
    int connectivity = 0;  // the full neighbourhood
    if (nrhs > 2) {
      const double value = ScalarValue(prhs[2], "CONN");
      // Compared before the conversion: a NaN or a value beyond int has no int to convert to.
      const bool whole = value >= 4 && value <= 26 && std::floor(value) == value;
      connectivity = whole ? static_cast<int>(value) : 0;
      if (connectivity != 4 && connectivity != 8 && connectivity != 6 && connectivity != 18 &&
          connectivity != 26)
        Fail("CONN must be 4, 8, 6, 18 or 26");
    }
    const ArrayNT<unsigned char> conn = imageops::ConnectivityMask(connectivity, extents.GetSize());

    plhs[0] = CreateUninitOutputLike(prhs[0], classId);
    WithArrayType(classId, "MARKER", [&](auto zero) {
      using T = decltype(zero);
      if constexpr (imageops::IsImageType<T>) {
        ArrayNT<T> result = ArrayView<T>(plhs[0], "MARKER");
        imageops::Reconstruct(ArrayView<T>(prhs[0], "MARKER"), ArrayView<T>(prhs[1], "MASK"), conn,
                              result);
      }
    });
  });
}
