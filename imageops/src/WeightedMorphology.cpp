#include <imageops/WeightedMorphology.h>

#include <algorithm>
#include <cmath>
#include <cstddef>
#include <limits>
#include <new>
#include <type_traits>
#include <vector>

#include <blockpar/blockpar.h>

#include "ArrayChecks.h"
#include "InstructionSet.h"
#include "RowSlabs.h"

namespace imageops {
namespace {

// A height as an element of T, converted as the host converts a double to T's class: integers
// round to nearest with halves away from zero, saturate, and take NaN as 0; float takes the
// nearest float, an infinity beyond its range.
template <typename T>
T HeightAs(double h) {
  using L = std::numeric_limits<T>;
  if constexpr (std::is_integral_v<T>) {
    if (h != h) return T(0);
    const double r = std::round(h);
    // Both bounds are exact doubles: the lowest value and one past the largest, a power of two.
    const double lowest = static_cast<double>(L::lowest());
    const T halfPastMax = L::max() / 2 + 1;  // a power of two, exact as a double
    const double pastMax = static_cast<double>(halfPastMax) * 2.0;
    if (r <= lowest) return L::lowest();
    if (r >= pastMax) return L::max();
    return static_cast<T>(r);
  } else if constexpr (std::is_same_v<T, float>) {
    // Beyond FLT_MAX the nearest float is FLT_MAX up to half an ulp (2^103) further, then Inf.
    const double most = static_cast<double>(L::max());
    const double overflow = most + std::ldexp(1.0, 103);
    if (h >= overflow) return L::infinity();
    if (h <= -overflow) return -L::infinity();
    if (h > most) return L::max();
    if (h < -most) return L::lowest();
    return static_cast<float>(h);
  } else {
    return h;
  }
}

// a + h (dilation) or a - h (erosion), exact and saturated to T for integers, in T's arithmetic
// for floating point.
template <typename T, bool kDilate>
inline T Combine(T a, T h) {
  using L = std::numeric_limits<T>;
  if constexpr (std::is_floating_point_v<T>) {
    return kDilate ? a + h : a - h;
  } else if constexpr (sizeof(T) < sizeof(long long)) {
    const long long s = kDilate ? static_cast<long long>(a) + h : static_cast<long long>(a) - h;
    return static_cast<T>(std::min<long long>(std::max<long long>(s, L::lowest()), L::max()));
  } else {
    bool negative = false;
    if constexpr (std::is_signed_v<T>) negative = h < T(0);
    T r;
    if (kDilate) {
      if (!__builtin_add_overflow(a, h, &r)) return r;
      return negative ? L::lowest() : L::max();
    }
    if (!__builtin_sub_overflow(a, h, &r)) return r;
    return negative ? L::max() : L::lowest();
  }
}

// Whether v replaces the running value: greater for dilation, smaller for erosion; never a NaN.
template <typename T, bool kDilate>
inline bool Wins(T v, T acc) {
  return kDilate ? v > acc : v < acc;
}

// acc[i] = best of acc[i] and c, over n contiguous elements.
template <typename T, bool kDilate>
void FoldConstant(T* __restrict acc, T c, int n) {
  for (int i = 0; i < n; ++i) acc[i] = Wins<T, kDilate>(c, acc[i]) ? c : acc[i];
}

// a + d modulo 2^bits for an integer T (exact wherever the sum fits), a + d for floating point.
template <typename T>
inline T WrapAdd(T a, T d) {
  if constexpr (std::is_integral_v<T>) {
    using U = std::make_unsigned_t<T>;
    return static_cast<T>(static_cast<U>(static_cast<U>(a) + static_cast<U>(d)));
  } else {
    return a + d;
  }
}

// The row loop of one member: acc[i] = best of acc[i] and src[i] + h (dilation, kMax) or
// src[i] - h (erosion), saturated. The sum is a wrapping add of d (h, or minus h modulo 2^bits for
// erosion) and one bound test: a member that raises (kUp) saturates where src[i] > limit, one that
// lowers where src[i] < limit; so a loop is an add, two compares and two selects per element in
// T's own width, which vectorises. For floating point the bound test never fires (limit is NaN).
// Written once and compiled twice: for the baseline and, where it may run, for AVX2.
#define IMAGEOPS_WEIGHTED_LOOP(SUFFIX, ATTRIBUTES)                                            \
  template <typename T, bool kUp, bool kMax>                                                  \
  ATTRIBUTES void Fold##SUFFIX(T* __restrict acc, const T* __restrict src, T d, T limit,      \
                               int n) {                                                       \
    using L = std::numeric_limits<T>;                                                         \
    for (int i = 0; i < n; ++i) {                                                             \
      const T a = src[i];                                                                     \
      T v;                                                                                    \
      if constexpr (!std::is_integral_v<T>)                                                   \
        v = a + d;                                                                            \
      else if constexpr (kUp)                                                                 \
        v = a > limit ? L::max() : WrapAdd(a, d);                                             \
      else                                                                                    \
        v = a < limit ? L::lowest() : WrapAdd(a, d);                                          \
      acc[i] = Wins<T, kMax>(v, acc[i]) ? v : acc[i];                                         \
    }                                                                                         \
  }

IMAGEOPS_WEIGHTED_LOOP(Base, )
#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(_WIN32)
#define IMAGEOPS_WEIGHTED_AVX2 1
IMAGEOPS_WEIGHTED_LOOP(Avx2, __attribute__((target("avx2"))))
#endif
#undef IMAGEOPS_WEIGHTED_LOOP

template <typename T>
using FoldLoop = void (*)(T*, const T*, T, T, int);

// The loops of one operation, [raising or not]; chosen once per process.
template <typename T, bool kMax>
struct FoldLoops {
  FoldLoop<T> loop[2];
};

template <typename T, bool kMax>
FoldLoops<T, kMax> ChooseLoops() {
#if defined(IMAGEOPS_WEIGHTED_AVX2)
  if (detail::ChosenInstructionSet() >= detail::InstructionSet::kAvx2)
    return {{FoldAvx2<T, false, kMax>, FoldAvx2<T, true, kMax>}};
#endif
  return {{FoldBase<T, false, kMax>, FoldBase<T, true, kMax>}};
}

template <typename T, bool kMax>
const FoldLoops<T, kMax>& LoopsFor() {
  static const FoldLoops<T, kMax> loops = ChooseLoops<T, kMax>();
  return loops;
}

// A member that can reach inside the input: where it reads (x + offsets, linear x + step), and
// what its row loop takes: the addend, the bound and the direction (Fold), and the value it gives
// where it reads outside (the pad with its height).
template <typename T>
struct Member {
  int offset0;  // along dimension 0
  int first;    // index into Members::offsets of its offsets in dimensions 1..
  std::ptrdiff_t step;
  T addend, limit;
  bool up;
  T outside;
};

// The loop's addend, bound and direction for a height converted to T.
template <typename T, bool kDilate>
void SetLoop(Member<T>& m, T h) {
  using L = std::numeric_limits<T>;
  if constexpr (!std::is_integral_v<T>) {
    m.addend = kDilate ? h : -h;
    m.limit = L::quiet_NaN();
    m.up = true;
  } else {
    bool negative = false;
    if constexpr (std::is_signed_v<T>) negative = h < T(0);
    // Erosion adds minus h, modulo 2^bits (exact for every h, the lowest included).
    using U = std::make_unsigned_t<T>;
    m.addend = kDilate ? h : static_cast<T>(static_cast<U>(U(0) - static_cast<U>(h)));
    // Raising by r saturates above max - r, lowering by r below lowest + r; a zero height
    // raises by 0 for dilation and lowers by 0 for erosion, neither of which saturates.
    m.up = kDilate ? !negative : negative;
    if (kDilate)
      m.limit = negative ? static_cast<T>(L::lowest() - h) : static_cast<T>(L::max() - h);
    else
      m.limit = negative ? static_cast<T>(L::max() + h) : static_cast<T>(L::lowest() + h);
  }
}

// The neighbourhood's members for one input geometry and operation.
template <typename T>
struct Members {
  std::vector<Member<T>> reaching;
  std::vector<int> offsets;  // (dims - 1) per reaching member
  T start;                   // the running value every element starts from
};

// Lists the members. Dilation reads at x - o, erosion at x + o. A member whose offset is at least
// the input's extent in some dimension never reads inside: it only ever reads the pad, so it
// folds into the value every element starts from.
template <typename T, bool kDilate>
Members<T> ListMembers(const ArrayNT<unsigned char>& nhood, const ArrayNT<double>& heights,
                       const ArrayN& image, T pad) {
  const int nd = image.GetDimsNum();
  Members<T> m;
  m.start = kDilate ? DilationIdentity<T>() : ErosionIdentity<T>();
  const int nhDims = nhood.GetDimsNum();
  std::vector<int> size(static_cast<std::size_t>(nd), 1), centre(static_cast<std::size_t>(nd), 0);
  for (int d = 0; d < nhDims; ++d) {
    size[static_cast<std::size_t>(d)] = nhood.GetRoiSize(d);
    centre[static_cast<std::size_t>(d)] = (nhood.GetRoiSize(d) - 1) / 2;
  }
  if (nhood.GetNumRoiEl() == 0) return m;
  const CVector2<int>& steps = image.GetSteps();
  const unsigned char* mask = nhood.GetOriginPtr();
  const double* h = heights.GetOriginPtr();
  std::vector<int> sub(static_cast<std::size_t>(nd), 0), off(static_cast<std::size_t>(nd));
  Strider hs = heights.GetStrider();
  for (Strider s = nhood.GetStrider(); !s.isEnd(); ++s, ++hs) {
    if (mask[s.GetCurrentIndex()]) {
      bool reaches = true;
      std::ptrdiff_t step = 0;
      for (int d = 0; d < nd; ++d) {
        const std::size_t k = static_cast<std::size_t>(d);
        off[k] = kDilate ? centre[k] - sub[k] : sub[k] - centre[k];
        reaches = reaches && off[k] < image.GetDim(d) && -off[k] < image.GetDim(d);
        step += static_cast<std::ptrdiff_t>(off[k]) * steps[d];
      }
      const T height = HeightAs<T>(h[hs.GetCurrentIndex()]);
      const T outside = Combine<T, kDilate>(pad, height);
      if (reaches) {
        Member<T> member{off[0], static_cast<int>(m.offsets.size()), step, T(), T(), true, outside};
        SetLoop<T, kDilate>(member, height);
        m.reaching.push_back(member);
        m.offsets.insert(m.offsets.end(), off.begin() + 1, off.end());
      } else if (Wins<T, kDilate>(outside, m.start)) {
        m.start = outside;
      }
    }
    for (int d = 0; d < nd; ++d) {
      const std::size_t k = static_cast<std::size_t>(d);
      if (++sub[k] < size[k]) break;
      sub[k] = 0;
    }
  }
  return m;
}

// Everything one pass needs, shared by its slab tasks.
template <typename T>
struct PassData {
  const T* in;
  T* out;
  const Members<T>* members;
  T pad;
  CVector2<int> dims;
  CVector2<int> steps;
};

// One output row (dimension 0) starting at linear index `row` with subscripts `subs`.
template <typename T, bool kDilate>
void ProcessRow(const PassData<T>& p, const FoldLoops<T, kDilate>& loops, std::ptrdiff_t row,
                const CSafeVector<int>& subs) {
  const Members<T>& m = *p.members;
  const int nd = p.dims.GetSize();
  const int n0 = p.dims[0];
  T* acc = p.out + row;
  std::fill(acc, acc + n0, m.start);
  T rowConstant = m.start;  // what members whose input row lies outside give the whole row
  for (const Member<T>& member : m.reaching) {
    bool inside = true;
    const int* off = m.offsets.data() + member.first;  // empty for one dimension
    for (int d = 1; d < nd && inside; ++d) {
      const int j = subs[d] + off[d - 1];
      inside = j >= 0 && j < p.dims[d];
    }
    if (!inside) {
      if (Wins<T, kDilate>(member.outside, rowConstant)) rowConstant = member.outside;
      continue;
    }
    // Element i reads i + offset0 of the input row: inside for i in [lo, hi).
    const int lo = std::max(0, -member.offset0);
    const int hi = std::min(n0, n0 - member.offset0);
    FoldConstant<T, kDilate>(acc, member.outside, lo);
    loops.loop[member.up](acc + lo, p.in + row + member.step + lo, member.addend, member.limit,
                          hi - lo);
    FoldConstant<T, kDilate>(acc + hi, member.outside, n0 - hi);
  }
  if (Wins<T, kDilate>(rowConstant, m.start)) FoldConstant<T, kDilate>(acc, rowConstant, n0);
}

// The pass from `in` to `out` in slabs along the last dimension that run concurrently: each
// writes its own rows of `out` and reads `in` only, so the result is the same for any thread
// count.
template <typename T, bool kDilate>
void RunPass(const ArrayNT<T>& in, ArrayNT<T>& out, const Members<T>& members, T pad) {
  const PassData<T> data{in.GetOriginPtr(), out.GetOriginPtr(), &members, pad,
                         in.GetDims(),      in.GetSteps()};
  const FoldLoops<T, kDilate>& loops = LoopsFor<T, kDilate>();
  detail::RunRowSlabs(data.dims, data.steps, [&] {
    return [&](std::ptrdiff_t row, const CSafeVector<int>& subs) {
      ProcessRow<T, kDilate>(data, loops, row, subs);
    };
  });
}

// The failure texts of one entry point.
struct Texts {
  const char* extents;
  const char* dims;
  const char* heights;
  const char* whole;
  const char* shared;
};
constexpr Texts kDilateTexts{
    "DilateWeighted: output extents differ from the input's",
    "DilateWeighted: the neighbourhood has more dimensions than the input",
    "DilateWeighted: the heights' extents differ from the neighbourhood's",
    "DilateWeighted: input and output must be whole arrays (no region of interest)",
    "DilateWeighted: input and output share memory"};
constexpr Texts kErodeTexts{
    "ErodeWeighted: output extents differ from the input's",
    "ErodeWeighted: the neighbourhood has more dimensions than the input",
    "ErodeWeighted: the heights' extents differ from the neighbourhood's",
    "ErodeWeighted: input and output must be whole arrays (no region of interest)",
    "ErodeWeighted: input and output share memory"};

// Whether the ROIs of the two arrays have the same sizes, missing dimensions counting as 1.
bool SameRoiSizes(const ArrayN& a, const ArrayN& b) {
  const int nd = std::max(a.GetDimsNum(), b.GetDimsNum());
  for (int d = 0; d < nd; ++d) {
    const int sa = d < a.GetDimsNum() ? a.GetRoiSize(d) : 1;
    const int sb = d < b.GetDimsNum() ? b.GetRoiSize(d) : 1;
    if (sa != sb) return false;
  }
  return true;
}

template <typename T, bool kDilate>
void Weighted(const Texts& texts, const ArrayNT<T>& in, const ArrayNT<unsigned char>& nhood,
              const ArrayNT<double>& heights, ArrayNT<T>& out, T pad) {
  Exception::Verify(in.GetDimsNum() == out.GetDimsNum() && in.isEqualDim(out), texts.extents,
                    __FILE__, __LINE__, 0);
  Exception::Verify(nhood.GetDimsNum() <= in.GetDimsNum(), texts.dims, __FILE__, __LINE__, 0);
  Exception::Verify(SameRoiSizes(nhood, heights), texts.heights, __FILE__, __LINE__, 0);
  Exception::Verify(detail::IsWhole(in) && detail::IsWhole(out), texts.whole, __FILE__, __LINE__,
                    0);
  const int count = in.GetNumRoiEl();
  if (count == 0) return;
  Exception::Verify(!detail::Overlap(in, out, count), texts.shared, __FILE__, __LINE__, 0);

  const Members<T> members = ListMembers<T, kDilate>(nhood, heights, in, pad);
  if (members.reaching.empty()) {
    std::fill(out.GetOriginPtr(), out.GetOriginPtr() + count, members.start);
    return;
  }
  RunPass<T, kDilate>(in, out, members, pad);
}

}  // namespace

template <typename T>
void DilateWeighted(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood,
                    const ArrayNT<double>& heights, ArrayNT<T>& output, T pad) {
  Weighted<T, true>(kDilateTexts, input, nhood, heights, output, pad);
}

template <typename T>
void DilateWeighted(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood,
                    const ArrayNT<double>& heights, ArrayNT<T>& output) {
  Weighted<T, true>(kDilateTexts, input, nhood, heights, output, DilationIdentity<T>());
}

template <typename T>
void ErodeWeighted(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood,
                   const ArrayNT<double>& heights, ArrayNT<T>& output, T pad) {
  Weighted<T, false>(kErodeTexts, input, nhood, heights, output, pad);
}

template <typename T>
void ErodeWeighted(const ArrayNT<T>& input, const ArrayNT<unsigned char>& nhood,
                   const ArrayNT<double>& heights, ArrayNT<T>& output) {
  Weighted<T, false>(kErodeTexts, input, nhood, heights, output, ErosionIdentity<T>());
}

// The exported instantiations (declared in the header, which gives them their export).
#define IMAGEOPS_WEIGHTED_INSTANTIATE(T)                                                        \
  template void DilateWeighted<T>(const ArrayNT<T>&, const ArrayNT<unsigned char>&,             \
                                  const ArrayNT<double>&, ArrayNT<T>&);                         \
  template void DilateWeighted<T>(const ArrayNT<T>&, const ArrayNT<unsigned char>&,             \
                                  const ArrayNT<double>&, ArrayNT<T>&, T);                      \
  template void ErodeWeighted<T>(const ArrayNT<T>&, const ArrayNT<unsigned char>&,              \
                                 const ArrayNT<double>&, ArrayNT<T>&);                          \
  template void ErodeWeighted<T>(const ArrayNT<T>&, const ArrayNT<unsigned char>&,              \
                                 const ArrayNT<double>&, ArrayNT<T>&, T);
IMAGEOPS_WEIGHTED_INSTANTIATE(unsigned char)
IMAGEOPS_WEIGHTED_INSTANTIATE(signed char)
IMAGEOPS_WEIGHTED_INSTANTIATE(unsigned short)
IMAGEOPS_WEIGHTED_INSTANTIATE(short)
IMAGEOPS_WEIGHTED_INSTANTIATE(unsigned int)
IMAGEOPS_WEIGHTED_INSTANTIATE(int)
IMAGEOPS_WEIGHTED_INSTANTIATE(Ipp64u)
IMAGEOPS_WEIGHTED_INSTANTIATE(Ipp64s)
IMAGEOPS_WEIGHTED_INSTANTIATE(float)
IMAGEOPS_WEIGHTED_INSTANTIATE(double)
#undef IMAGEOPS_WEIGHTED_INSTANTIATE

}  // namespace imageops
