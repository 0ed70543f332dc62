// Differential fuzzing of the neighbourhood tables: kernel sub-indices and kernel steps (both
// forms), full steps, leading and trailing steps and ReconSteps, on random 8-bit masks of 0 to 4
// dimensions with random ROIs (some of them plane views of a larger array), random centres and
// random array steps. The reference enumerates the ROI with an odometer, reads each element at
// its column-major offset from the mask's origin and sums in wrapping 32-bit arithmetic. Refused
// calls must leave their outputs as they were.

#include <cstdint>
#include <vector>

#include <ndarray/Array2dT.h>
#include <ndarray/NHoodSteps.h>
#include <ndarray/ReconSteps.h>

#include "FuzzInput.h"

using fuzz::FuzzInput;
using fuzz::Values;
using fuzz::Vec;

namespace {

const char* const kKernelText = "Kernel dimensions exceeding array ones.";
const char* const kConnectivityText =
    "Connectivity array must have equal or lower dimension than the image dimension.";

struct Member {
  std::vector<int> sub;
  int index;  // column-major offset from the mask's origin
};

// The non-zero elements of the mask's ROI, in odometer order (subscript 0 fastest).
std::vector<Member> Members(const ArrayNT<unsigned char>& mask) {
  const int n = mask.GetDimsNum();
  std::vector<int> start(n), end(n), stride(n);
  int s = 1;
  for (int d = 0; d < n; ++d) {
    start[d] = mask.GetRoiStarts()[d];
    end[d] = start[d] + mask.GetRoiSizes()[d];
    stride[d] = s;
    s *= mask.GetDims()[d];
    if (end[d] == start[d]) return {};
  }
  std::vector<Member> members;
  std::vector<int> sub = start;
  for (;;) {
    int index = 0;
    for (int d = 0; d < n; ++d) index += sub[d] * stride[d];
    if (mask.GetOriginPtr()[index] != 0) members.push_back({sub, index});
    int d = 0;
    for (; d < n; ++d) {
      if (++sub[d] < end[d]) break;
      sub[d] = start[d];
    }
    if (d == n) return members;
  }
}

// sum over d < n of (sub[d] - centre[d]) * steps[d], wrapping in 32 bits.
int Step(const std::vector<int>& sub, const std::vector<int>& centre, const std::vector<int>& steps,
         int n) {
  std::uint32_t acc = 0;
  for (int d = 0; d < n; ++d)
    acc += (static_cast<std::uint32_t>(sub[d]) - static_cast<std::uint32_t>(centre[d])) *
           static_cast<std::uint32_t>(steps[d]);
  return static_cast<int>(acc);
}

int Value(FuzzInput& in) {
  const std::uint8_t kind = in.Byte();
  if (kind < 232) return static_cast<int>(kind % 13) - 6;
  if (kind < 248) return static_cast<int>(kind) * 977;
  return static_cast<int>(in.U32());
}

CVector2<int> Junk(FuzzInput& in) {
  CVector2<int> v(in.Int(0, 3));
  for (int k = 0; k < v.GetSize(); ++k) v[k] = 12345 + k;
  return v;
}

std::vector<int> Filtered(const std::vector<int>& v, bool leading) {
  std::vector<int> out;
  for (int x : v)
    if (leading ? x >= 0 : x <= 0) out.push_back(x);
  return out;
}

}  // namespace

extern "C" int LLVMFuzzerTestOneInput(const std::uint8_t* data, std::size_t size) {
  FuzzInput in(data, size);

  // The mask: its own array, or a plane view of a three-dimensional one.
  const bool planeView = in.Byte() >= 224;
  const int dims = planeView ? 2 : in.Int(0, 4);
  std::vector<int> extents(dims);
  for (int& e : extents) e = in.Byte() < 248 ? in.Int(1, 5) : 0;
  std::vector<int> parentExtents = extents;
  if (planeView) parentExtents.push_back(in.Int(1, 3));
  ArrayNT<unsigned char> parent(Vec(parentExtents));
  {
    const int valueKind = in.Int(0, 3);
    unsigned char* p = parent.GetOriginPtr();
    for (int i = 0; i < parent.GetNumEl(); ++i)
      p[i] = static_cast<unsigned char>(valueKind == 0 ? in.Byte() : valueKind == 3 ? 255 * (in.Byte() & 1) : in.Byte() & 1);
  }
  ArrayNT<unsigned char> mask(Vec({1}));
  if (planeView) {
    parent.GetLogicalPlane(in.Int(0, parentExtents.back() - 1), mask);
  } else {
    mask = parent;
  }
  // A ROI inside the mask.
  {
    std::vector<int> starts(dims), sizes(dims);
    for (int d = 0; d < dims; ++d) {
      const int extent = mask.GetDims()[d];
      starts[d] = in.Int(0, extent);
      sizes[d] = in.Bool() ? extent - starts[d] : in.Int(0, extent - starts[d]);
    }
    mask.SetRoi(Vec(starts), Vec(sizes));
  }
  const std::vector<Member> members = Members(mask);
  const int m = static_cast<int>(members.size());

  std::vector<int> centre(in.Byte() < 240 ? dims : in.Int(0, dims + 1));
  for (int& c : centre) c = in.Int(-3, 6);
  std::vector<int> arraySteps(in.Byte() < 224 ? in.Int(dims, 6) : in.Int(0, 6));
  for (int& s : arraySteps) s = Value(in);
  const bool centreShort = static_cast<int>(centre.size()) < dims;
  const bool stepsShort = static_cast<int>(arraySteps.size()) < dims;

  // GetKernelSubIndices.
  {
    Array2dT<int> table;
    const bool refused = fuzz::Throws([&] { NHoodSteps::GetKernelSubIndices(mask, Vec(centre), table); });
    FUZZ_CHECK(refused == (dims == 0 || centreShort));
    if (!refused) {
      FUZZ_CHECK(table.GetWidth() == dims && table.GetHeight() == m);
      for (int k = 0; k < m; ++k)
        for (int d = 0; d < dims; ++d)
          FUZZ_CHECK(table(k, d) == Step({members[k].sub[d]}, {centre[d]}, {1}, 1));
    }
  }

  // GetKernelSteps, four and five arguments; refusals leave the outputs alone.
  {
    CVector2<int> steps = Junk(in), indices = Junk(in);
    const std::vector<int> stepsBefore = Values(steps), indicesBefore = Values(indices);
    const bool five = in.Bool();
    std::string message;
    const bool refused = fuzz::Throws([&] {
      if (five) NHoodSteps::GetKernelSteps(Vec(arraySteps), mask, Vec(centre), steps, indices);
      else NHoodSteps::GetKernelSteps(Vec(arraySteps), mask, Vec(centre), steps);
    }, &message);
    FUZZ_CHECK(refused == (dims == 0 || centreShort || stepsShort));
    if (refused) {
      if (stepsShort) FUZZ_CHECK(message == kKernelText);
      FUZZ_CHECK(Values(steps) == stepsBefore && Values(indices) == indicesBefore);
    } else {
      FUZZ_CHECK(steps.GetSize() == m);
      for (int k = 0; k < m; ++k) FUZZ_CHECK(steps[k] == Step(members[k].sub, centre, arraySteps, dims));
      if (five) {
        FUZZ_CHECK(indices.GetSize() == m);
        for (int k = 0; k < m; ++k) FUZZ_CHECK(indices[k] == members[k].index);
      } else {
        FUZZ_CHECK(Values(indices) == indicesBefore);
      }
    }
  }

  // GetFullStep on the mask's own memory (a plane view's element count is that of its whole
  // array, which is outside what a connectivity mask may be).
  if (!planeView) {
    const int imageDims = in.Int(0, 6);
    const bool dropZero = in.Bool();
    CVector2<int> steps = Junk(in);
    const std::vector<int> before = Values(steps);
    std::string message;
    const bool refused = fuzz::Throws(
        [&] { NHoodSteps::GetFullStep(imageDims, Vec(arraySteps), mask, steps, dropZero); }, &message);
    FUZZ_CHECK(refused == (dims > imageDims || stepsShort || dims == 0));
    if (dims > imageDims) FUZZ_CHECK(message == kConnectivityText);
    if (refused) {
      FUZZ_CHECK(Values(steps) == before);
    } else {
      double sum = 0;
      for (int i = 0; i < mask.GetNumEl(); ++i) sum += mask.GetOriginPtr()[i];
      std::vector<int> expected(static_cast<std::size_t>(sum), 0);
      std::vector<int> middle(dims);
      for (int d = 0; d < dims; ++d) middle[d] = (mask.GetDim(d) - 1) / 2;
      std::size_t k = 0;
      for (const Member& member : members) {
        const int s = Step(member.sub, middle, arraySteps, dims);
        if (s == 0 && dropZero) continue;
        FUZZ_CHECK(k < expected.size());
        expected[k++] = s;
      }
      FUZZ_CHECK(Values(steps) == expected);

      // The halves, into separate outputs and in place.
      CVector2<int> leading = Junk(in), trailing = Junk(in);
      NHoodSteps::GetLeadingStep(steps, leading, in.Bool());
      NHoodSteps::GetTralierStep(steps, trailing, in.Bool());
      FUZZ_CHECK(Values(leading) == Filtered(expected, true));
      FUZZ_CHECK(Values(trailing) == Filtered(expected, false));
      CVector2<int> same;
      same.CopyFrom(steps);
      const bool lead = in.Bool();
      if (lead) NHoodSteps::GetLeadingStep(same, same, false);
      else NHoodSteps::GetTralierStep(same, same, false);
      FUZZ_CHECK(Values(same) == Filtered(expected, lead));

      if (dropZero) {
        const ReconSteps recon(imageDims, Vec(arraySteps), mask);
        const ReconSteps copy(recon);
        FUZZ_CHECK(Values(copy.FullSteps) == expected);
        FUZZ_CHECK(Values(copy.LeadingSteps) == Filtered(expected, true));
        FUZZ_CHECK(Values(copy.TrailingSteps) == Filtered(expected, false));
      }
    }
  }
  return 0;
}
