// S = roi_sum(A, FIRST, SIZE): the sum of a box of A, as a double. FIRST holds the box's first
// subscripts (1-based) and SIZE its extents, one whole number per dimension of A; A is a real
// array of any numeric class or logical. [S, WHERE] = roi_sum(...) also gives the subscripts of
// the box's largest element (the first one in column order; NaN never counts), empty for an empty
// box.
#include <cmath>
#include <string>
#include <type_traits>

#include <ndmex/ndmex.h>

namespace {

// The n entries of a real double array of whole numbers that fit in an int.
CVector2<int> WholeNumbers(const mxArray* array, const char* name, int n) {
  ndmex::CheckRealNumeric(array, name, {ndmex::kDouble});
  if (ndmex::NumElements(array, name) != n)
    ndmex::Fail(std::string(name) + " must have one entry per dimension of A (" +
                std::to_string(n) + ")");
  const double* values = ndmex::Data<double>(array);
  CVector2<int> numbers(n);
  for (int d = 0; d < n; ++d) {
    if (values[d] != std::floor(values[d]) || std::fabs(values[d]) > 2147483647.0)
      ndmex::Fail(std::string(name) + " must hold whole numbers");
    numbers[d] = static_cast<int>(values[d]);
  }
  return numbers;
}

// Whether a value takes part in the maximum: NaN does not.
template <typename T>
bool Ordered(T value) {
  if constexpr (std::is_floating_point_v<T>) return !std::isnan(value);
  return true;
}

// A new 1 x n double output of the host, stored in `out` at once; its elements.
double* Row(mxArray*& out, int n) {
  CVector2<int> shape(2);
  shape[0] = 1;
  shape[1] = n;
  out = ndmex::CreateArray(shape, ndmex::kDouble);
  return ndmex::Data<double>(out);
}

void RoiSum(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::CheckArgCount(nrhs, 3, 3, nlhs, 2);
  ndmex::CheckRealNumeric(prhs[0], "A",
                          {ndmex::kLogical, ndmex::kDouble, ndmex::kSingle, ndmex::kInt8,
                           ndmex::kUInt8, ndmex::kInt16, ndmex::kUInt16, ndmex::kInt32,
                           ndmex::kUInt32, ndmex::kInt64, ndmex::kUInt64});
  const CVector2<int> extents = ndmex::Extents(prhs[0], "A");
  const int n = extents.GetSize();
  const CVector2<int> first = WholeNumbers(prhs[1], "FIRST", n);
  const CVector2<int> size = WholeNumbers(prhs[2], "SIZE", n);
  CVector2<int> starts(n);
  for (int d = 0; d < n; ++d) {
    starts[d] = first[d] - 1;
    if (first[d] < 1 || size[d] < 0 || static_cast<long long>(starts[d]) + size[d] > extents[d])
      ndmex::Fail("the box leaves A in dimension " + std::to_string(d + 1));
  }

  ndmex::WithArrayType(_mx2nd_GetClassID(prhs[0]), "A", [&](auto zero) {
    using T = decltype(zero);
    ArrayNT<T> image(CVector2<int>(0));
    image.Wrap(ndmex::Data<T>(prhs[0]), extents);  // A's memory, not a copy
    image.SetRoi(starts, size);                     // the walks visit the box only
    const T* origin = image.GetOriginPtr();         // linear indices count from here

    // The run walk: a whole row of the box (along dimension 0) at a time.
    double sum = 0;
    for (Strider s = image.GetStrider(); !s.isEnd(); s.NextRun()) {
      const T* run = origin + s.GetCurrentIndex();
      for (int i = 0, count = s.GetRunLength(); i < count; ++i) sum += static_cast<double>(run[i]);
    }
    Row(plhs[0], 1)[0] = sum;
    if (nlhs < 2) return;

    // The element walk: one element at a time, with its subscripts in A (GetIndex()).
    bool found = false;
    T best = zero;
    CVector2<int> where(n);
    for (Strider s = image.GetStrider(); !s.isEnd(); ++s) {
      const T value = origin[s.GetCurrentIndex()];
      if (!Ordered(value) || (found && !(value > best))) continue;
      found = true;
      best = value;
      for (int d = 0; d < n; ++d) where[d] = s.GetIndex()[d];
    }
    double* subscripts = Row(plhs[1], found ? n : 0);
    for (int d = 0; found && d < n; ++d) subscripts[d] = where[d] + 1.0;
  });
}

}  // namespace

void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
  ndmex::Run([&] { RoiSum(nlhs, plhs, nrhs, prhs); });
}
