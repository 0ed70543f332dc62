// [S1, S2, ..., SN] = nd_ind2sub(DIMS, IND): subscripts of linear indices, as the host's ind2sub.
//
// DIMS: a vector of non-negative integers of any numeric class. With fewer outputs than
// dimensions the last output runs over the trailing dimensions folded into one; with more, the
// extra outputs are ones. IND: any real class but logical, each an integer from 1 to the number
// of elements. Every output is double, of IND's size; the conversion runs in blocks
// (imageops::IndicesToSubscripts).
#include <cstdint>
#include <limits>
#include <vector>

#include <imageops/imageops.h>
#include <ndmex/ImageArguments.h>
#include <ndmex/ndmex.h>

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] {
    using namespace ndmex;
    CheckArgCount(nrhs, 2, 2, nlhs, std::numeric_limits<int>::max());
    const std::vector<std::int64_t> dims = ReadDims(prhs[0]);
    const mxArray* indices = prhs[1];
    CheckRealNumeric(
        indices, "IND",
        {kDouble, kSingle, kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32, kInt64, kUInt64});
    const int count = NumElements(indices, "IND");
    const imageops::OneBasedValues values = WithArrayType(
        _mx2nd_GetClassID(indices), "IND",
        [&](auto zero) { return imageops::OneBasedValues(Data<const decltype(zero)>(indices)); });

    std::vector<double*> outputs(static_cast<std::size_t>(nlhs < 1 ? 1 : nlhs));
    for (std::size_t k = 0; k < outputs.size(); ++k) {
      plhs[k] = CreateUninitOutputLike(indices, kDouble);
      outputs[k] = Data<double>(plhs[k]);
    }
    imageops::IndicesToSubscripts(dims, values, count, outputs);
  });
}
