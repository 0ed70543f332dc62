// IND = nd_sub2ind(DIMS, S1, S2, ..., SN): linear indices of subscripts, as the host's sub2ind.
//
// DIMS: a vector of non-negative integers of any numeric class; fewer subscripts than dimensions
// fold the trailing dimensions into the last one, more must be 1 beyond them. The subscripts: any
// real class but logical, all of one size, each an integer from 1 to its dimension. IND is
// double, of the subscripts' size; the conversion runs in blocks (imageops::SubscriptsToIndices).
#include <cstdint>
#include <string>
#include <vector>

#include <imageops/imageops.h>
#include <ndmex/ImageArguments.h>
#include <ndmex/ndmex.h>

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] {
    using namespace ndmex;
    if (nrhs < 2) Fail("expected DIMS and at least one subscript");
    CheckArgCount(nrhs, 2, nrhs, nlhs, 1);
    const std::vector<std::int64_t> dims = ReadDims(prhs[0]);

    const mxArray* const* subs = prhs + 1;
    std::vector<imageops::OneBasedValues> values;
    for (int k = 0; k < nrhs - 1; ++k) {
      const std::string name = "subscript " + std::to_string(k + 1);
      CheckRealNumeric(
          subs[k], name.c_str(),
          {kDouble, kSingle, kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32, kInt64, kUInt64});
      if (k > 0 && !SameSize(subs[0], subs[k])) Fail("all subscripts must be of the same size");
      values.push_back(WithArrayType(_mx2nd_GetClassID(subs[k]), name.c_str(), [&](auto zero) {
        return imageops::OneBasedValues(Data<const decltype(zero)>(subs[k]));
      }));
    }
    const int count = NumElements(subs[0], "subscript 1");

    plhs[0] = CreateUninitOutputLike(subs[0], kDouble);
    imageops::SubscriptsToIndices(dims, values, count, Data<double>(plhs[0]));
  });
}
