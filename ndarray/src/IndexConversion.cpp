#include <ndarray/IndexConversion.h>

#include <cstddef>

#include <ndarray/Exception.h>

namespace {

// acc + (sub + start) * step in 32-bit signed arithmetic that wraps instead of overflowing.
inline int AddTerm(int acc, int sub, int start, int step) {
  const unsigned term = (static_cast<unsigned>(sub) + static_cast<unsigned>(start)) *
                        static_cast<unsigned>(step);
  return static_cast<int>(static_cast<unsigned>(acc) + term);
}

// Element (row p, column k) of a point list: p row steps and k elements past its first ROI element.
inline int* PointElement(const ArrayNT<int>& points, int p, int k) {
  char* first = reinterpret_cast<char*>(points.GetDataPtr());
  return reinterpret_cast<int*>(first + static_cast<std::ptrdiff_t>(p) * points.GetRowStep()) + k;
}

// Sum over k < n of (sub(k) + starts[k]) * steps[k].
template <typename Subs>
int LinearIndex(const CVector2<int>& steps, const CVector2<int>& starts, int n, const Subs& sub) {
  int index = 0;
  for (int k = 0; k < n; ++k) index = AddTerm(index, sub(k), starts[k], steps[k]);
  return index;
}

// Writes the subscripts of `index` through sizes[0 .. n - 1]; the last one is a remainder too.
template <typename Out>
void Subscripts(const CVector2<int>& sizes, int n, int index, const Out& out) {
  int r = index;
  for (int k = 0; k < n; ++k) {
    // NOLINTNEXTLINE(clang-analyzer-core.DivideZero): zero sizes refused first
    out(k, r % sizes[k]);
    r /= sizes[k];
  }
}

// Division by a zero extent is refused before anything is written.
void VerifyNoZeroSize(const CVector2<int>& sizes, int n) {
  for (int k = 0; k < n; ++k)
    Exception::Verify(sizes[k] != 0, "Illegal input value", __FILE__, __LINE__, 0);
}

void VerifySubCount(int count, const ArrayN& array) {
  Exception::Verify(count == array.GetDimsNum(),
                    "Number of sub-indices must match the array dimensions.", __FILE__, __LINE__, 0);
}

}  // namespace

int Sub2Ind(const CVector2<int>& steps, const CVector2<int>& starts, const CVector2<int>& subs) {
  const int n = subs.GetSize();
  Exception::Verify(steps.GetSize() >= n && starts.GetSize() >= n, "index is out of range",
                    __FILE__, __LINE__, 0);
  return LinearIndex(steps, starts, n, [&](int k) { return subs[k]; });
}

int Sub2Ind(const ArrayN& array, const CVector2<int>& subs) {
  VerifySubCount(subs.GetSize(), array);
  return LinearIndex(array.GetSteps(), array.GetRoiStarts(), array.GetDimsNum(),
                     [&](int k) { return subs[k]; });
}

int Sub2Ind(const ArrayN& array, const VectorNT<int>& subs) {
  VerifySubCount(subs.GetLength(), array);
  return LinearIndex(array.GetSteps(), array.GetRoiStarts(), array.GetDimsNum(),
                     [&](int k) { return subs[k]; });
}

void Sub2Ind(const ArrayN& array, const ArrayNT<int>& points, VectorNT<int>& indices) {
  VerifySubCount(points.GetWidth(), array);
  Exception::Verify(points.GetHeight() == indices.GetLength(), "Sub, Ind sizes mismatch.",
                    __FILE__, __LINE__, 0);
  const int n = array.GetDimsNum();
  const int count = points.GetHeight();
  for (int p = 0; p < count; ++p)
    indices[p] = LinearIndex(array.GetSteps(), array.GetRoiStarts(), n,
                             [&](int k) { return *PointElement(points, p, k); });
}

void Ind2Sub(const ArrayN& array, const int& index, CVector2<int>& subs) {
  const int n = subs.GetSize();
  Exception::Verify(n <= array.GetDimsNum(),
                    "Number of sub-indices must match the array dimensions.", __FILE__, __LINE__, 0);
  VerifyNoZeroSize(array.GetDims(), n);
  Subscripts(array.GetDims(), n, index, [&](int k, int v) { subs[k] = v; });
}

void Ind2Sub(const ArrayN& array, const VectorNT<int>& indices, ArrayNT<int>& points) {
  VerifySubCount(points.GetWidth(), array);
  Exception::Verify(points.GetHeight() == indices.GetLength(), "Sub, Ind sizes mismatch.",
                    __FILE__, __LINE__, 0);
  const int n = array.GetDimsNum();
  VerifyNoZeroSize(array.GetDims(), n);
  const int count = points.GetHeight();
  for (int p = 0; p < count; ++p)
    Subscripts(array.GetDims(), n, indices[p],
               [&](int k, int v) { *PointElement(points, p, k) = v; });
}
