#ifndef NDARRAY_MODULES_MORPHOLOGYCALL_H
#define NDARRAY_MODULES_MORPHOLOGYCALL_H

// The body that nd_imdilate and nd_imerode share: the arguments A, SE[, SHAPE], the parts of the
// structuring element in order, and one pass of imageops' dilation or erosion per part (flat, or
// weighted by the part's heights: imageops/WeightedMorphology.h), each of the shape asked
// (padding with the identity for "full", cropping the same-shaped result for "valid":
// imageops/MorphologyShape.h).
//
// Cost: one pass over A per part. A single part of shape "same" writes straight into the output;
// otherwise each pass has a temporary of its result's size (and "full" one of the padded input).

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <string>
#include <vector>

#include <imageops/imageops.h>
#include <imageops/WeightedMorphology.h>
#include <ndmex/ImageArguments.h>
#include <ndmex/ndmex.h>

namespace morphology_call {

using ndmex::Fail;
using imageops::OutputShape;

// SHAPE: exactly "same", "full" or "valid".
inline OutputShape ReadShape(const mxArray* arg) {
  const char* text = "SHAPE must be \"same\", \"full\" or \"valid\"";
  if (!_mx2nd_IsChar(arg) || _mx2nd_GetNumberOfDimensions(arg) != 2 || _mx2nd_GetM(arg) != 1)
    Fail(text);
  char buffer[8];
  if (_mx2nd_GetString(arg, buffer, sizeof buffer) != 0) Fail(text);
  if (std::strcmp(buffer, "same") == 0) return OutputShape::kSame;
  if (std::strcmp(buffer, "full") == 0) return OutputShape::kFull;
  if (std::strcmp(buffer, "valid") == 0) return OutputShape::kValid;
  Fail(text);
}

// The members of a neighbourhood argument (its non-zero elements).
inline int Members(const mxArray* nhood) {
  return ndmex::WithElementType(_mx2nd_GetClassID(nhood), "SE", [&](auto zero) {
    using E = decltype(zero);
    const E* values = ndmex::Data<E>(nhood);
    const int n = ndmex::NumElements(nhood, "SE");
    int count = 0;
    for (int i = 0; i < n; ++i) count += values[i] != E(0);
    return count;
  });
}

// The offset of the one member of a neighbourhood argument from its centre ((size - 1) / 2) in
// each of the image's nd dimensions, read from the argument itself: no packed mask is made. False
// when the member lies off the centre in a dimension the image lacks, where it reaches nothing.
// The values are checked as ReadNeighbourhood checks them.
inline bool MemberOffsets(const mxArray* nhood, int nd, std::vector<int>& offsets) {
  const std::size_t hd = _mx2nd_GetNumberOfDimensions(nhood);
  const mwSize* dims = _mx2nd_GetDimensions(nhood);
  const int n = ndmex::NumElements(nhood, "SE");
  const int member = ndmex::WithElementType(_mx2nd_GetClassID(nhood), "SE", [&](auto zero) {
    using E = decltype(zero);
    const E* values = ndmex::Data<E>(nhood);
    int found = n;
    for (int i = 0; i < n; ++i) {
      if (values[i] != E(0) && values[i] != E(1)) Fail("SE must contain only 0s and 1s");
      if (values[i] != E(0) && found == n) found = i;
    }
    return found;
  });
  offsets.assign(static_cast<std::size_t>(nd), 0);
  std::uint64_t rest = static_cast<std::uint64_t>(member);
  bool reaches = true;
  for (std::size_t d = 0; d < hd; ++d) {
    const std::uint64_t dim = dims[d];
    const int o = static_cast<int>(static_cast<std::int64_t>(rest % dim) -
                                   static_cast<std::int64_t>((dim - 1) / 2));
    rest /= dim;
    if (d < static_cast<std::size_t>(nd))
      offsets[d] = o;
    else
      reaches = reaches && o == 0;
  }
  return reaches;
}

// A neighbourhood of one member as the package takes it: a plain shift of the input (packed, of
// the extents) into the output (packed, the same extents), whatever the member's height and the
// values (a NaN is copied, where a comparison would skip it); what comes from outside is `pad`.
template <bool kDilate, typename T>
void Shift(const T* input, const CVector2<int>& extents, const mxArray* nhood, T pad, T* out) {
  const int nd = extents.GetSize();
  std::size_t total = 1;
  for (int d = 0; d < nd; ++d) total *= static_cast<std::size_t>(extents[d]);
  if (total == 0) return;
  std::vector<int> offsets;
  bool inside = MemberOffsets(nhood, nd, offsets);
  // Dilation reads input[x - o], erosion input[x + o], o the member's offset from the centre.
  bool centred = true;
  for (int d = 0; d < nd; ++d) {
    const int shift = kDilate ? offsets[d] : -offsets[d];  // out[x] = input[x - shift]
    offsets[d] = shift;
    centred = centred && shift == 0;
    inside = inside && (shift < 0 ? -shift : shift) < extents[d];
  }
  if (centred && inside) {  // the member is the centre: a copy, each element written once
    std::memcpy(out, input, total * sizeof(T));
    return;
  }
  std::fill(out, out + total, pad);
  if (!inside) return;
  CVector2<int> from(nd), to(nd), size(nd);
  for (int d = 0; d < nd; ++d) {
    const int shift = offsets[d];
    size[d] = extents[d] - (shift < 0 ? -shift : shift);
    to[d] = shift > 0 ? shift : 0;
    from[d] = shift < 0 ? -shift : 0;
  }
  imageops::CopyBox(input, extents, from, out, extents, to, size, static_cast<int>(sizeof(T)));
}

// One pass of shape "same": output = the operation on input (same extents) by the part, read for
// those extents.
template <bool kDilate, typename T>
void SamePass(const ArrayNT<T>& input, const CVector2<int>& extents,
              const ndmex::StructuringPart& part, T pad, ArrayNT<T>& output) {
  if (part.single) {
    Shift<kDilate>(input.GetOriginPtr(), extents, part.nhood, pad, output.GetOriginPtr());
    return;
  }
  const ArrayNT<unsigned char> nhood = ndmex::ReadNeighbourhood(part.nhood, "SE", extents);
  if (part.heights == nullptr) {
    if constexpr (kDilate) {
      imageops::Dilate(input, nhood, output, pad);
    } else {
      imageops::Erode(input, nhood, output, pad);
    }
    return;
  }
  const ArrayNT<double> heights = ndmex::ReadHeights(part.heights, "SE", extents);
  if constexpr (kDilate) {
    imageops::DilateWeighted(input, nhood, heights, output, pad);
  } else {
    imageops::ErodeWeighted(input, nhood, heights, output, pad);
  }
}

// One pass of any shape from `input` (extents `in`) into `output` (ShapedExtents of them).
template <bool kDilate, typename T>
void Pass(const ArrayNT<T>& input, const CVector2<int>& in, const ndmex::StructuringPart& part,
          OutputShape shape, T pad, ArrayNT<T>& output, const CVector2<int>& out) {
  const CVector2<int> nhoodExtents = ndmex::Extents(part.nhood, "SE");
  const CVector2<int> origin = imageops::ShapeOrigin(shape, kDilate, nhoodExtents);
  if (shape == OutputShape::kSame) {
    SamePass<kDilate>(input, in, part, pad, output);
  } else if (shape == OutputShape::kFull) {
    ArrayNT<T> padded(out);
    T* p = padded.GetOriginPtr();
    const int n = padded.GetNumRoiEl();
    for (int i = 0; i < n; ++i) p[i] = pad;
    imageops::CopyBox(input.GetOriginPtr(), in, CVector2<int>(0), p, out, origin, in,
                      static_cast<int>(sizeof(T)));
    SamePass<kDilate>(padded, out, part, pad, output);
  } else {
    ArrayNT<T> same(in);
    SamePass<kDilate>(input, in, part, pad, same);
    imageops::CopyBox(same.GetOriginPtr(), in, origin, output.GetOriginPtr(), out,
                      CVector2<int>(0), out, static_cast<int>(sizeof(T)));
  }
}

inline bool Empty(const CVector2<int>& extents) {
  for (int d = 0; d < extents.GetSize(); ++d)
    if (extents[d] == 0) return true;
  return false;
}

// The module: kDilate picks nd_imdilate (SE read whole) or nd_imerode (SE read as its sequence).
template <bool kDilate>
void Call(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  using namespace ndmex;
  CheckArgCount(nrhs, 2, 3, nlhs, 1);
  CheckRealNumeric(prhs[0], "A",
                   {kLogical, kUInt8, kUInt16, kInt16, kInt8, kInt32, kUInt32, kInt64, kUInt64,
                    kSingle, kDouble});
  const OutputShape shape = nrhs > 2 ? ReadShape(prhs[2]) : OutputShape::kSame;
  // Dilation by a strel takes its whole neighbourhood, erosion its sequence in order: the image
  // package's answers, which differ at the borders where a sequence does not compose exactly.
  std::vector<StructuringPart> parts = ReadStructuringElement(prhs[1], "SE", !kDilate);
  // A neighbourhood of one member is a plain shift, flat whatever its height (the package's rule).
  for (StructuringPart& part : parts) part.single = Members(part.nhood) == 1;
  const int classId = _mx2nd_GetClassID(prhs[0]);
  for (const StructuringPart& part : parts)
    if (part.heights != nullptr && classId == kLogical)
      Fail("A of class logical takes only flat structuring elements");
  const CVector2<int> extents = Extents(prhs[0], "A");
  WithArrayType(classId, "A", [&](auto zero) {
    using T = decltype(zero);
    if constexpr (!imageops::IsImageType<T>) {
      Fail(std::string("A: class ") + ClassName(classId) + " is not supported");
    }
  });

  // One part of shape "same": straight into the output.
  if (parts.size() == 1 && shape == OutputShape::kSame) {
    plhs[0] = CreateUninitOutputLike(prhs[0], classId);
    WithArrayType(classId, "A", [&](auto zero) {
      using T = decltype(zero);
      if constexpr (imageops::IsImageType<T>) {
        // Logical values are bytes of 0 and 1: erosion's identity is 1, dilation's 0.
        const T pad = kDilate ? imageops::DilationIdentity<T>()
                              : classId == kLogical ? T(1) : imageops::ErosionIdentity<T>();
        if (parts[0].single) {  // a shift or a copy: no views needed
          Shift<kDilate>(Data<T>(prhs[0]), extents, parts[0].nhood, pad, Data<T>(plhs[0]));
          return;
        }
        ArrayNT<T> result = ArrayView<T>(plhs[0], "A");
        SamePass<kDilate>(ArrayView<T>(prhs[0], "A"), extents, parts[0], pad, result);
      }
    });
    return;
  }

  // The passes, each from the previous result; the last one writes the output.
  std::vector<CVector2<int>> sizes{extents};
  for (const StructuringPart& part : parts) {
    const CVector2<int> in = sizes.back();
    sizes.push_back(Empty(in) ? in : imageops::ShapedExtents(shape, in, Extents(part.nhood, "SE")));
  }
  plhs[0] = shape == OutputShape::kSame ? CreateUninitOutputLike(prhs[0], classId)
                                        : CreateArray(sizes.back(), classId);
  WithArrayType(classId, "A", [&](auto zero) {
    using T = decltype(zero);
    if constexpr (imageops::IsImageType<T>) {
      const T pad = kDilate ? imageops::DilationIdentity<T>()
                            : classId == kLogical ? T(1) : imageops::ErosionIdentity<T>();
      ArrayNT<T> result(CVector2<int>(0));
      result.Wrap(Data<T>(plhs[0]), sizes.back());
      if (Empty(sizes.back())) return;
      ArrayNT<T> current = ArrayView<T>(prhs[0], "A");
      for (std::size_t k = 0; k < parts.size(); ++k) {
        const CVector2<int>& in = sizes[k];
        const CVector2<int>& out = sizes[k + 1];
        if (k + 1 == parts.size()) {
          Pass<kDilate>(current, in, parts[k], shape, pad, result, out);
        } else {
          ArrayNT<T> next(out);
          Pass<kDilate>(current, in, parts[k], shape, pad, next, out);
          current = next;
        }
      }
    }
  });
}

}  // namespace morphology_call

#endif
