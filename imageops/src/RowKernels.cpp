/*
 * Supplies loops that combine rows of n elements with a pick operation P, as a table of function
 * pointers for each element type. One macro body is expanded for the baseline and, where the
 * compiler and platform allow it, for AVX2; Choose picks one set at run time, and RowKernelsFor
 * keeps the resulting tables and hands out references to them. The destination must not overlap
 * the source rows, since the pointers are __restrict. The fold loops also read the destination, so
 * it must hold values beforehand; with n of 0 or less nothing is touched.
 */
#include "RowKernels.h"

#include "InstructionSet.h"

namespace imageops {
namespace detail {
namespace {

// The loops are written once and compiled twice: for the baseline and, where it may run, for
// AVX2 (the compiler vectorises them at -O3 with the instruction set of the function).
#define IMAGEOPS_ROW_LOOPS(SUFFIX, ATTRIBUTES)                                                    \
  template <typename T, typename P>                                                              \
  ATTRIBUTES void Start##SUFFIX(T* __restrict dst, T pad, const T* __restrict a, int n) {        \
    for (int i = 0; i < n; ++i) dst[i] = P::Apply(pad, a[i]);                                    \
  }                                                                                              \
  template <typename T, typename P>                                                              \
  ATTRIBUTES void Pair##SUFFIX(T* __restrict dst, const T* __restrict a, const T* __restrict b,  \
                               int n) {                                                          \
    for (int i = 0; i < n; ++i) dst[i] = P::Apply(a[i], b[i]);                                   \
  }                                                                                              \
  template <typename T, typename P>                                                              \
  ATTRIBUTES void Fold##SUFFIX(T* __restrict dst, const T* __restrict a, int n) {                \
    for (int i = 0; i < n; ++i) dst[i] = P::Apply(dst[i], a[i]);                                 \
  }                                                                                              \
  template <typename T, typename P>                                                              \
  ATTRIBUTES void Fold3##SUFFIX(T* __restrict dst, const T* __restrict a, const T* __restrict b, \
                                const T* __restrict c, int n) {                                  \
    for (int i = 0; i < n; ++i) dst[i] = P::Apply(P::Apply(P::Apply(dst[i], a[i]), b[i]), c[i]); \
  }

// The empty second argument adds no attribute, so this set uses the instruction set the file is
// compiled for.
IMAGEOPS_ROW_LOOPS(Base, )

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(_WIN32)
#define IMAGEOPS_ROW_AVX2 1
IMAGEOPS_ROW_LOOPS(Avx2, __attribute__((target("avx2"))))
#endif

#undef IMAGEOPS_ROW_LOOPS

template <typename T, typename P>
RowKernels<T> Choose() {
#if defined(IMAGEOPS_ROW_AVX2)
  // The test comes before any AVX2 loop can be reached, because running one on a processor without
  // AVX2 would fault. With >=, enumerators ordered above kAvx2 take this set too.
  if (ChosenInstructionSet() >= InstructionSet::kAvx2)
    return {StartAvx2<T, P>, PairAvx2<T, P>, FoldAvx2<T, P>, Fold3Avx2<T, P>};
#endif
  // The braces fill the table by position, so this order must match the field order of RowKernels,
  // here and in the AVX2 return.
  return {StartBase<T, P>, PairBase<T, P>, FoldBase<T, P>, Fold3Base<T, P>};
}

}  // namespace

template <typename T>
const RowKernels<T>& RowKernelsFor(bool maximum) {
  // Both tables are built on the first call for a given T, whichever is asked for, and then stay
  // fixed; the returned reference remains valid until static destruction.
  static const RowKernels<T> max = Choose<T, MaxPick<T>>();
  static const RowKernels<T> min = Choose<T, MinPick<T>>();
  return maximum ? max : min;
}

// The template body is visible only here, so a further element type needs its own line or its
// callers fail to link.
template const RowKernels<unsigned char>& RowKernelsFor<unsigned char>(bool);
template const RowKernels<signed char>& RowKernelsFor<signed char>(bool);
template const RowKernels<unsigned short>& RowKernelsFor<unsigned short>(bool);
template const RowKernels<short>& RowKernelsFor<short>(bool);
template const RowKernels<unsigned int>& RowKernelsFor<unsigned int>(bool);
template const RowKernels<int>& RowKernelsFor<int>(bool);
template const RowKernels<unsigned long long>& RowKernelsFor<unsigned long long>(bool);
template const RowKernels<long long>& RowKernelsFor<long long>(bool);
template const RowKernels<float>& RowKernelsFor<float>(bool);
template const RowKernels<double>& RowKernelsFor<double>(bool);

}  // namespace detail
}  // namespace imageops
