/*
 * Validates the two host arguments, turns NHOOD into a compact kernel and applies a dilation or
 * erosion to A in the element type of A's class. MorphModule runs the argument checks first, since
 * the later steps pick their casts from the class id alone. MakeKernel then reduces NHOOD to the
 * part that matters for A's extents, and Run hands the wrapped arrays, the kernel and a padding
 * value to Morphology. An empty A or a kernel without members is settled in Run before Morphology
 * is reached.
 */
#include "MorphModule.h"

#include <cstdint>
#include <limits>
#include <vector>

#include "MexModule.h"

namespace {

// Element i of a real host array of any numeric or logical class, as a double.
double ValueAt(const void* data, int classId, std::size_t i) {
  switch (classId) {
    case ndmex::kDouble: return static_cast<const double*>(data)[i];
    case ndmex::kSingle: return static_cast<const float*>(data)[i];
    case ndmex::kLogical:
    case ndmex::kUInt8: return static_cast<const std::uint8_t*>(data)[i];
    case ndmex::kInt8: return static_cast<const std::int8_t*>(data)[i];
    case ndmex::kInt16: return static_cast<const std::int16_t*>(data)[i];
    case ndmex::kUInt16: return static_cast<const std::uint16_t*>(data)[i];
    case ndmex::kInt32: return static_cast<const std::int32_t*>(data)[i];
    case ndmex::kUInt32: return static_cast<const std::uint32_t*>(data)[i];
    case ndmex::kInt64: return static_cast<double>(static_cast<const std::int64_t*>(data)[i]);
    // uint64 lands here along with any unlisted class, so callers must have checked the class
    // first. Large 64-bit integers may round, but a value other than 0 or 1 cannot become either.
    default: return static_cast<double>(static_cast<const std::uint64_t*>(data)[i]);
  }
}

// The neighbourhood as a kernel of A's dimension count, cropped to the members that can reach
// inside A, with its centre in the cropped kernel. `members` counts the non-zero elements kept.
struct Kernel {
  ArrayNT<unsigned char> mask{CVector2<int>(0)};
  CVector2<int> centre;
  int members = 0;
};

Kernel MakeKernel(const mxArray* nhood, const CVector2<int>& image) {
  const int classId = _mx2nd_GetClassID(nhood);
  const void* data = _mx2nd_GetPr(nhood);
  const std::size_t hdims = _mx2nd_GetNumberOfDimensions(nhood);
  const mwSize* hext = _mx2nd_GetDimensions(nhood);
  const int total = ndmex::NumElements(nhood, "NHOOD");
  // The whole of NHOOD is tested before any cropping, so a bad value is rejected even where it
  // could not affect the result or A is empty. NaN differs from both 0 and 1 and fails too.
  for (int i = 0; i < total; ++i) {
    const double v = ValueAt(data, classId, static_cast<std::size_t>(i));
    if (v != 0.0 && v != 1.0) ndmex::Fail("NHOOD must contain only 0s and 1s");
  }

  const int nd = image.GetSize();
  Kernel k;
  k.centre.Resize(nd);
  bool emptyImage = false;
  for (int d = 0; d < nd; ++d) emptyImage = emptyImage || image[d] == 0;
  // The kernel returned here has an empty mask and no members. Past this point every extent is at
  // least 1, which the window computation below relies on.
  if (total == 0 || emptyImage) return k;

  // Host strides of NHOOD, and the linear offset of the centre slice in its dimensions beyond A's.
  std::vector<std::int64_t> hstride(hdims > static_cast<std::size_t>(nd) ? hdims : nd, 0);
  std::int64_t stride = 1, sliceOffset = 0;
  // For a 3 x 3 x 3 NHOOD and a 2-D A the strides are 1, 3 and 9, and sliceOffset is 1 * 9 = 9,
  // the start of the middle slice. Dimensions that NHOOD lacks count as extent 1.
  for (std::size_t d = 0; d < hstride.size(); ++d) {
    const std::int64_t ext = d < hdims ? static_cast<std::int64_t>(hext[d]) : 1;
    hstride[d] = stride;
    if (d >= static_cast<std::size_t>(nd)) sliceOffset += (ext - 1) / 2 * stride;
    stride *= ext;
  }

  // Per dimension of A: the window of kernel subscripts whose offset from the centre is smaller
  // than A's extent there.
  CVector2<int> extents(nd), first(nd);
  for (int d = 0; d < nd; ++d) {
    const std::int64_t ext = static_cast<std::size_t>(d) < hdims ? hext[d] : 1;
    const std::int64_t c = (ext - 1) / 2;
    // With A's extent 3 and 9 kernel elements, c = 4, lo = 2 and hi = 7: five subscripts stay,
    // offsets -2 to 2, and the centre moves to 2. Both bounds keep c inside the window, so it is
    // never empty.
    const std::int64_t lo = std::max<std::int64_t>(0, c - (image[d] - 1));
    const std::int64_t hi = std::min<std::int64_t>(ext, c + image[d]);
    first[d] = static_cast<int>(lo);
    extents[d] = static_cast<int>(hi - lo);
    k.centre[d] = static_cast<int>(c - lo);
  }
  k.mask.Init(ipp8u, extents);

  CVector2<int> zero(nd);
  for (int d = 0; d < nd; ++d) zero[d] = 0;
  unsigned char* out = k.mask.GetOriginPtr();
  for (Strider s(zero, extents); !s.isEnd(); ++s) {
    std::int64_t at = sliceOffset;
    // Adding first turns the cropped subscript back into one of the full NHOOD.
    for (int d = 0; d < nd; ++d) at += (s.GetIndex()[d] + first[d]) * hstride[d];
    const unsigned char member = ValueAt(data, classId, static_cast<std::size_t>(at)) != 0.0;
    out[s.GetCurrentIndex()] = member;
    k.members += member;
  }
  return k;
}

template <typename T>
T PadFor(MorphOp op, bool logical) {
  // Logical data is stored as unsigned char, whose own maximum of 255 would not be a valid true
  // value, so erosion pads with 1.
  if (logical) return static_cast<T>(op == MorphOp::Dilate ? 0 : 1);
  if (std::numeric_limits<T>::has_infinity)
    return op == MorphOp::Dilate ? -std::numeric_limits<T>::infinity()
                                 : std::numeric_limits<T>::infinity();
  return op == MorphOp::Dilate ? std::numeric_limits<T>::lowest() : std::numeric_limits<T>::max();
}

template <typename T>
void Run(MorphOp op, const mxArray* a, const Kernel& kernel, const CVector2<int>& extents,
         mxArray* result, bool logical) {
  const int count = ndmex::NumElements(a, "A");
  T* outData = ndmex::Data<T>(result);
  const T pad = PadFor<T>(op, logical);
  if (count == 0) return;
  // With nothing to compare, each element takes the padding: for uint8, 0 under dilation and 255
  // under erosion.
  if (kernel.members == 0) {
    std::fill(outData, outData + count, pad);
    return;
  }
  ArrayNT<T> in(CVector2<int>(0)), out(CVector2<int>(0));
  in.Wrap(ndmex::Data<T>(a), extents);
  out.Wrap(outData, extents);
  Morphology<T>(op, in, out, kernel.mask, kernel.centre, pad);
}

}  // namespace

void MorphModule(MorphOp op, int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  using namespace ndmex;
  CheckArgCount(nrhs, 2, 2, nlhs, 1);
  CheckRealNumeric(prhs[0], "A", {kLogical, kUInt8, kUInt16, kInt16, kSingle, kDouble});
  CheckRealNumeric(prhs[1], "NHOOD",
                   {kLogical, kDouble, kSingle, kInt8, kUInt8, kInt16, kUInt16, kInt32, kUInt32,
                    kInt64, kUInt64});
  const CVector2<int> extents = Extents(prhs[0], "A");
  // Built before the output is created, so an invalid NHOOD fails without allocating a result.
  const Kernel kernel = MakeKernel(prhs[1], extents);

  const int classId = _mx2nd_GetClassID(prhs[0]);
  mxArray* result = CreateOutputLike(prhs[0], classId);
  plhs[0] = result;
  // Logical and uint8 share one element type and differ only in the padding flag. The class check
  // on A leaves double as the only class for the default.
  switch (classId) {
    case kLogical: Run<unsigned char>(op, prhs[0], kernel, extents, result, true); break;
    case kUInt8: Run<unsigned char>(op, prhs[0], kernel, extents, result, false); break;
    case kUInt16: Run<unsigned short>(op, prhs[0], kernel, extents, result, false); break;
    case kInt16: Run<short>(op, prhs[0], kernel, extents, result, false); break;
    case kSingle: Run<float>(op, prhs[0], kernel, extents, result, false); break;
    default: Run<double>(op, prhs[0], kernel, extents, result, false); break;
  }
}
