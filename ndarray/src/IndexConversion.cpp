#include <ndarray/IndexConversion.h>

#include <cstddef>
#include <cstdint>
#include <vector>

#include <ndarray/Exception.h>

namespace {

// acc + (sub + start) * step in 32-bit signed arithmetic that wraps instead of overflowing.
inline int AddTerm(int acc, int sub, int start, int step) {
  const unsigned term = (static_cast<unsigned>(sub) + static_cast<unsigned>(start)) *
                        static_cast<unsigned>(step);
  return static_cast<int>(static_cast<unsigned>(acc) + term);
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

// Largest dimension count whose steps and divisors the bulk conversions keep on the stack.
constexpr int kStackDims = 8;

// Division of a non-negative int by a fixed positive one through a multiplication: with
// M = floor((2^64 - 1) / d) + 1, the quotient of every 32-bit n is the high half of M * n
// (exact for all n and d below 2^32), and the remainder follows by a multiply-subtract.
// A divisor of 1 (whose M would not fit) divides as itself.
class Divisor {
public:
  Divisor() = default;
  explicit Divisor(int d)
      : d_(static_cast<std::uint32_t>(d)),
        // NOLINTNEXTLINE(clang-analyzer-core.DivideZero): zero sizes refused first
        m_(d == 1 ? 0 : ~std::uint64_t{0} / static_cast<std::uint64_t>(d) + 1) {}

  // r / d, and r % d into rem, for 0 <= r.
  std::uint32_t Divide(std::uint32_t r, std::uint32_t& rem) const {
#if defined(__SIZEOF_INT128__)
    const std::uint32_t q =
        m_ == 0 ? r
                : static_cast<std::uint32_t>((static_cast<unsigned __int128>(m_) * r) >> 64);
#else
    const std::uint32_t q = r / d_;
#endif
    rem = r - q * d_;
    return q;
  }

private:
  std::uint32_t d_ = 1;
  std::uint64_t m_ = 0;
};

// out[p] = base + the sum over k < n of sub[k] * step[k] for the point list's rows, in wrapping
// arithmetic; N > 0 fixes n at compile time (the common dimension counts), 0 leaves it to n.
template <int N>
void LinearIndices(const std::uint32_t* stepIn, int n, std::uint32_t base, const char* row,
                   std::ptrdiff_t rowStep, int count, int* out) {
  std::uint32_t fixed[N > 0 ? N : 1];
  const std::uint32_t* step = stepIn;
  if constexpr (N > 0) {
    for (int k = 0; k < N; ++k) fixed[k] = stepIn[k];
    step = fixed;
  }
  const int dims = N > 0 ? N : n;
  for (int p = 0; p < count; ++p, row += rowStep) {
    const int* sub = reinterpret_cast<const int*>(row);
    std::uint32_t index = base;
    for (int k = 0; k < dims; ++k) index += static_cast<std::uint32_t>(sub[k]) * step[k];
    out[p] = static_cast<int>(index);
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
  if (count == 0) return;
  // The steps and the ROI start's share of every index, read once: the compiler must otherwise
  // assume that each store of an index may overwrite them. (sub + start) * step summed in
  // wrapping arithmetic is sub * step summed plus start * step summed, in the same arithmetic.
  std::uint32_t stackSteps[kStackDims];
  std::vector<std::uint32_t> heapSteps;
  std::uint32_t* step = stackSteps;
  if (n > kStackDims) {
    heapSteps.resize(static_cast<std::size_t>(n));
    step = heapSteps.data();
  }
  std::uint32_t base = 0;
  for (int k = 0; k < n; ++k) {
    step[k] = static_cast<std::uint32_t>(array.GetSteps()[k]);
    base += static_cast<std::uint32_t>(array.GetRoiStarts()[k]) * step[k];
  }
  const char* rows = reinterpret_cast<const char*>(points.GetDataPtr());
  const std::ptrdiff_t rowStep = points.GetRowStep();
  int* out = indices.GetData();
  switch (n) {
    case 2: LinearIndices<2>(step, 2, base, rows, rowStep, count, out); break;
    case 3: LinearIndices<3>(step, 3, base, rows, rowStep, count, out); break;
    case 4: LinearIndices<4>(step, 4, base, rows, rowStep, count, out); break;
    default: LinearIndices<0>(step, n, base, rows, rowStep, count, out); break;
  }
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
  if (count == 0) return;
  // The sizes as divisors, made once; a negative index (whose quotients and remainders round
  // towards zero) takes the plain division.
  Divisor stackDivisors[kStackDims];
  std::vector<Divisor> heapDivisors;
  Divisor* divisor = stackDivisors;
  if (n > kStackDims) {
    heapDivisors.resize(static_cast<std::size_t>(n));
    divisor = heapDivisors.data();
  }
  for (int k = 0; k < n; ++k) divisor[k] = Divisor(array.GetDims()[k]);
  char* row = reinterpret_cast<char*>(points.GetDataPtr());
  const std::ptrdiff_t rowStep = points.GetRowStep();
  const int* in = indices.GetData();
  for (int p = 0; p < count; ++p, row += rowStep) {
    int* sub = reinterpret_cast<int*>(row);
    const int index = in[p];
    if (index < 0) {
      Subscripts(array.GetDims(), n, index, [&](int k, int v) { sub[k] = v; });
      continue;
    }
    std::uint32_t r = static_cast<std::uint32_t>(index);
    for (int k = 0; k < n; ++k) {
      std::uint32_t rem;
      r = divisor[k].Divide(r, rem);
      sub[k] = static_cast<int>(rem);
    }
  }
}
