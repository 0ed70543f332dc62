// B = nhood_max(A, NHOOD): at each element x of a real double array A, the largest A(x + o) over
// the members o of NHOOD that lie inside A, -Inf where none does. NHOOD is a logical or double
// array of 0s and 1s; its members are its 1s, as offsets from its centre, floor((size + 1) / 2)
// in each dimension (1-based). A NaN in A is refused: it has no order.
#include <algorithm>
#include <cmath>
#include <limits>
#include <string>

#include <ndmex/ndmex.h>

namespace {

// Elements of A a block task takes at least (whole planes along A's last dimension).
constexpr int kTaskElements = 1 << 16;

// NHOOD's members, made before the run; the tasks only read them.
struct Members {
  CVector2<int> steps;    // steps[k]: member k's linear offset in A
  Array2dT<int> offsets;  // offsets(k, d): member k's subscript d minus the centre's
};

Members ReadMembers(const mxArray* nhood, const ArrayN& image) {
  ArrayNT<unsigned char> kernel(ndmex::Extents(nhood, "NHOOD"));
  unsigned char* bytes = kernel.GetOriginPtr();
  const int count = ndmex::NumElements(nhood, "NHOOD");
  ndmex::WithArrayType(_mx2nd_GetClassID(nhood), "NHOOD", [&](auto zero) {
    const auto* values = ndmex::Data<decltype(zero)>(nhood);
    for (int i = 0; i < count; ++i) {
      if (values[i] != 0 && values[i] != 1) ndmex::Fail("NHOOD must hold 0s and 1s only");
      bytes[i] = values[i] != 0;
    }
  });
  CVector2<int> centre(kernel.GetDimsNum());
  for (int d = 0; d < centre.GetSize(); ++d) centre[d] = (kernel.GetDim(d) - 1) / 2;
  Members members;
  NHoodSteps::GetKernelSteps(image.GetSteps(), kernel, centre, members.steps);
  NHoodSteps::GetKernelSubIndices(kernel, centre, members.offsets);
  return members;
}

// One slab of A, planes [first, first + count) of its last dimension: refuses a NaN, then takes
// the maximum row by row. It reads and writes memory only: the host is never called from here.
class MaxSlab : public CBlockThread {
public:
  MaxSlab(const ArrayNT<double>& image, const Members& members, int first, int count,
          double* out, const CTOp& status)
      : slab_(image), members_(members), out_(out), status_(status) {
    const int n = image.GetDimsNum();
    CVector2<int> starts(n);
    CVector2<int> sizes(n);
    for (int d = 0; d < n; ++d) {
      starts[d] = d == n - 1 ? first : 0;
      sizes[d] = d == n - 1 ? count : image.GetDim(d);
    }
    slab_.SetRoi(starts, sizes);  // the copy's ROI; the image keeps its own
  }

  void RunBlock(int) override {
    if (status_.GetErrorCode() != 0) return;  // an earlier slab found a NaN
    const int nan = FirstNaN();
    if (nan >= 0) {
      status_.SetErrorCode(nan + 1);  // its 1-based index in A
      return;
    }
    Maximum();
  }

private:
  // The linear index of the slab's first NaN, or -1.
  int FirstNaN() const {
    const double* in = slab_.GetOriginPtr();
    for (Strider s = slab_.GetStrider(); !s.isEnd(); s.NextRun()) {
      const double* run = in + s.GetCurrentIndex();
      for (int i = 0, n = s.GetRunLength(); i < n; ++i)
        if (std::isnan(run[i])) return s.GetCurrentIndex() + i;
    }
    return -1;
  }

  void Maximum() const {
    const double* in = slab_.GetOriginPtr();
    const int width = slab_.GetDim(0);
    const int kernelDims = members_.offsets.GetWidth();
    for (Strider s = slab_.GetStrider(); !s.isEnd(); s.NextRun()) {
      const CSafeVector<int>& sub = s.GetIndex();  // the row's subscripts in A
      const int row = s.GetCurrentIndex();         // its first element (subscript 0 is 0)
      double* o = out_ + row;
      std::fill(o, o + width, -std::numeric_limits<double>::infinity());
      for (int k = 0; k < members_.steps.GetSize(); ++k) {
        // The member's row must exist: its subscripts 1 and up lie inside A.
        bool inside = true;
        for (int d = 1; d < kernelDims; ++d) {
          const int at = sub[d] + members_.offsets(k, d);
          inside = inside && at >= 0 && at < slab_.GetDim(d);
        }
        if (!inside) continue;
        // Along the row, the elements whose member lies inside it.
        const int shift = members_.offsets(k, 0);
        const int from = std::max(0, -shift);
        const int to = std::min(width, width - shift);
        const int base = row + members_.steps[k];
        for (int i = from; i < to; ++i) o[i] = std::max(o[i], in[base + i]);
      }
    }
  }

  ArrayNT<double> slab_;    // shares A's memory; its own ROI
  const Members& members_;
  double* out_;
  CTOp status_;             // shares the module's error code
};

void NHoodMax(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::CheckArgCount(nrhs, 2, 2, nlhs, 1);
  ndmex::CheckRealNumeric(prhs[0], "A", {ndmex::kDouble});
  ndmex::CheckRealNumeric(prhs[1], "NHOOD", {ndmex::kLogical, ndmex::kDouble});
  // A's extents, with trailing ones where NHOOD has more dimensions.
  const CVector2<int> a = ndmex::Extents(prhs[0], "A");
  const int n = std::max(a.GetSize(), ndmex::Extents(prhs[1], "NHOOD").GetSize());
  CVector2<int> extents(n);
  for (int d = 0; d < n; ++d) extents[d] = d < a.GetSize() ? a[d] : 1;
  ArrayNT<double> image(CVector2<int>(0));
  image.Wrap(ndmex::Data<double>(prhs[0]), extents);
  const Members members = ReadMembers(prhs[1], image);

  // Every host call before the run: the output is made here, and errors are raised after it.
  plhs[0] = ndmex::CreateOutputLike(prhs[0], ndmex::kDouble);
  if (image.GetNumRoiEl() == 0) return;
  double* out = ndmex::Data<double>(plhs[0]);
  const int planes = std::max(1, kTaskElements / image.GetStep(n - 1));
  CTOp status;
  CTOperation operation;
  for (int first = 0; first < extents[n - 1]; first += planes) {
    const int count = std::min(planes, extents[n - 1] - first);
    operation.AddTask(new MaxSlab(image, members, first, count, out, status));
  }
  operation.run();
  if (const int nan = status.GetErrorCode())
    ndmex::Fail("A(" + std::to_string(nan) + ") is NaN, which has no order");
}

}  // namespace

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] { NHoodMax(nlhs, plhs, nrhs, prhs); });
}
