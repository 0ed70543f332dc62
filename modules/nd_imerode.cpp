// nd_imerode(A, NHOOD): flat grey erosion of an N-D array by a neighbourhood of 0s and 1s.
//
// A: logical, uint8, uint16, int16, single or double, of any number of dimensions. NHOOD: a real
// array of 0s and 1s of any class and size, centred on floor((size + 1) / 2) (1-based) in each
// dimension; its dimensions beyond those of A are taken at their centre slice. The result, of A's
// class and size, is at every element x the minimum of A(x + offset) over the members; outside A
// nothing counts, so an element none of whose members lies inside gets the class maximum (true,
// not 255, for logical; Inf). NaN never wins.
#include <imageops/imageops.h>
#include <ndmex/ImageArguments.h>
#include <ndmex/ndmex.h>

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] {
    using namespace ndmex;
    CheckArgCount(nrhs, 2, 2, nlhs, 1);
    CheckRealNumeric(prhs[0], "A", {kLogical, kUInt8, kUInt16, kInt16, kSingle, kDouble});
    CheckRealNumeric(prhs[1], "NHOOD",
                     {kLogical, kDouble, kSingle, kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32,
                      kInt64, kUInt64});
    const ArrayNT<unsigned char> nhood = ReadNeighbourhood(prhs[1], "NHOOD", Extents(prhs[0], "A"));

    const int classId = _mx2nd_GetClassID(prhs[0]);
    plhs[0] = CreateUninitOutputLike(prhs[0], classId);
    WithArrayType(classId, "A", [&](auto zero) {
      using T = decltype(zero);
      if constexpr (imageops::IsImageType<T>) {
        // Logical values are bytes of 0 and 1: their maximum is 1.
        const T pad = classId == kLogical ? T(1) : imageops::ErosionIdentity<T>();
        ArrayNT<T> result = ArrayView<T>(plhs[0], "A");
        imageops::Erode(ArrayView<T>(prhs[0], "A"), nhood, result, pad);
      }
    });
  });
}
