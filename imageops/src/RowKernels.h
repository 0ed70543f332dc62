#ifndef IMAGEOPS_SRC_ROWKERNELS_H
#define IMAGEOPS_SRC_ROWKERNELS_H

namespace imageops {
namespace detail {

/// The two operations of flat morphology: `Apply(acc, v)` is v where v beats the running value
/// acc, else acc, so a NaN read as v never replaces it.
template <typename T>
struct MaxPick {
  static T Apply(T acc, T v) { return v > acc ? v : acc; }
  static constexpr bool kMaximum = true;
};
template <typename T>
struct MinPick {
  static T Apply(T acc, T v) { return v < acc ? v : acc; }
  static constexpr bool kMaximum = false;
};

/// The row loops of flat morphology, over contiguous runs of n elements, for one element type and
/// one operation: `Pick(acc, v)` is v where v > acc (v < acc for the minimum), else acc, so a NaN
/// read as v never replaces the running value.
///
///     const RowKernels<float>& k = RowKernelsFor<float>(/*maximum=*/true);
///     k.start(out, pad, row, n);       // out = Pick(pad, row)
///     k.fold(out, other, n);           // out = Pick(out, other)
///
/// The set is chosen once per process: AVX2 loops where the CPU has AVX2 (x86-64 with GCC or
/// Clang, not on Windows), the baseline (SSE2) loops elsewhere. Each loop is one load per source,
/// one compare-select and one store per element.
template <typename T>
struct RowKernels {
  void (*start)(T* dst, T pad, const T* a, int n);               // dst = Pick(pad, a)
  void (*pair)(T* dst, const T* a, const T* b, int n);           // dst = Pick(a, b)
  void (*fold)(T* dst, const T* a, int n);                       // dst = Pick(dst, a)
  void (*fold3)(T* dst, const T* a, const T* b, const T* c, int n);  // three folds in one pass
};

/// The kernels of the maximum (dilation) or of the minimum (erosion).
template <typename T>
const RowKernels<T>& RowKernelsFor(bool maximum);

}  // namespace detail
}  // namespace imageops

#endif
