#include "SmallWindow.h"

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

#include <blockpar/blockpar.h>
#include <imageops/Morphology.h>

#include "InstructionSet.h"
#include "RowKernels.h"

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(_WIN32)
#include <immintrin.h>
#endif

namespace imageops {
namespace detail {
namespace {

// Every chain below starts from the padding (integer types padded with the identity: from their
// first value, see First), so with MaxPick/MinPick the running value holds no NaN unless the
// padding is one, and then stays NaN, as a fold from the padding does. Apart from the sign of a
// zero, the order of the members then makes no difference.

// The first value of a chain: from the seed where it matters (Seeded), the value itself where
// the seed is the identity and no value is a NaN (integer types): Pick(identity, v) is v.
template <typename T, typename P, bool Seeded>
inline T First(T s, T v) {
  return Seeded ? P::Apply(s, v) : v;
}

// The extremes of a row over columns i - 1 .. i + 1.
template <typename T, typename P, bool Seeded>
inline T Three(const T* a, int i, T s) {
  return P::Apply(P::Apply(First<T, P, Seeded>(s, a[i - 1]), a[i]), a[i + 1]);
}

// The inner columns 1 .. n - 2 of a row as at most two spans of whole vectors of `width`
// elements, the second overlapping the first (the output is not the input, so computing a column
// twice is harmless): the loops then never run their element-by-element remainder. A row shorter
// than a vector is one span.
struct InnerSpans {
  InnerSpans(int n, int width) {
    const int inner = n - 2;
    begin[0] = 1;
    if (inner < width) {
      end[0] = n - 1;
      return;
    }
    end[0] = 1 + inner / width * width;
    begin[1] = n - 1 - width;
    end[1] = n - 1;
    count = end[0] < n - 1 ? 2 : 1;
  }
  int begin[2] = {}, end[2] = {};
  int count = 1;
};

// The loops over the inner columns 1 .. n - 2 of a pass, written once and compiled twice: for the
// baseline and, where it may run, for AVX2 (the compiler vectorises them at -O3 with the
// instruction set of the function). `a` are the input rows from the one above the first output
// row to the one below the last; a row outside the plane is a row of the identity.
//   Box: h_k, the extremes of input row k over three columns, once per input row; output row j
//   is h_j, h_j+1, h_j+2, from pairs shared by two output rows.
//   Cross: output row j is h_j+1 with the centre column of rows j and j + 2.
//   Taps: one output row, one load per member (a missing member reads the identity row).
#define IMAGEOPS_WINDOW_LOOPS(SUFFIX, ATTRIBUTES, BYTES)                                                \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void BoxLoop4##SUFFIX(                                                             \
      T* __restrict o0, T* __restrict o1, T* __restrict o2, T* __restrict o3,                   \
      const T* __restrict a0, const T* __restrict a1, const T* __restrict a2,                   \
      const T* __restrict a3, const T* __restrict a4, const T* __restrict a5, int b, int e, T s) { \
    for (int i = b; i < e; ++i) {                                                           \
      const T h0 = Three<T, P, S>(a0, i, s), h1 = Three<T, P, S>(a1, i, s);                           \
      const T h2 = Three<T, P, S>(a2, i, s), h3 = Three<T, P, S>(a3, i, s);                           \
      const T h4 = Three<T, P, S>(a4, i, s), h5 = Three<T, P, S>(a5, i, s);                           \
      const T p12 = P::Apply(h1, h2), p34 = P::Apply(h3, h4);                                   \
      o0[i] = P::Apply(h0, p12);                                                                \
      o1[i] = P::Apply(p12, h3);                                                                \
      o2[i] = P::Apply(h2, p34);                                                                \
      o3[i] = P::Apply(p34, h5);                                                                \
    }                                                                                           \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void BoxLoop2##SUFFIX(T* __restrict o0, T* __restrict o1, const T* __restrict a0,  \
                                   const T* __restrict a1, const T* __restrict a2,              \
                                   const T* __restrict a3, int b, int e, T s) {                        \
    for (int i = b; i < e; ++i) {                                                           \
      const T h0 = Three<T, P, S>(a0, i, s), h1 = Three<T, P, S>(a1, i, s);                           \
      const T h2 = Three<T, P, S>(a2, i, s), h3 = Three<T, P, S>(a3, i, s);                           \
      const T p12 = P::Apply(h1, h2);                                                           \
      o0[i] = P::Apply(h0, p12);                                                                \
      o1[i] = P::Apply(p12, h3);                                                                \
    }                                                                                           \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void BoxLoop1##SUFFIX(T* __restrict o0, const T* __restrict a0,                    \
                                   const T* __restrict a1, const T* __restrict a2, int b, int e, T s) { \
    for (int i = b; i < e; ++i)                                                             \
      o0[i] = P::Apply(P::Apply(Three<T, P, S>(a0, i, s), Three<T, P, S>(a1, i, s)),                  \
                       Three<T, P, S>(a2, i, s));                                                  \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void CrossLoop4##SUFFIX(                                                           \
      T* __restrict o0, T* __restrict o1, T* __restrict o2, T* __restrict o3,                   \
      const T* __restrict a0, const T* __restrict a1, const T* __restrict a2,                   \
      const T* __restrict a3, const T* __restrict a4, const T* __restrict a5, int b, int e, T s) { \
    for (int i = b; i < e; ++i) {                                                           \
      const T c0 = a0[i], c1 = a1[i], c2 = a2[i], c3 = a3[i], c4 = a4[i], c5 = a5[i];           \
      o0[i] = P::Apply(P::Apply(P::Apply(P::Apply(First<T, P, S>(s, a1[i - 1]), c1), a1[i + 1]), c0), \
                       c2);                                                                     \
      o1[i] = P::Apply(P::Apply(P::Apply(P::Apply(First<T, P, S>(s, a2[i - 1]), c2), a2[i + 1]), c1), \
                       c3);                                                                     \
      o2[i] = P::Apply(P::Apply(P::Apply(P::Apply(First<T, P, S>(s, a3[i - 1]), c3), a3[i + 1]), c2), \
                       c4);                                                                     \
      o3[i] = P::Apply(P::Apply(P::Apply(P::Apply(First<T, P, S>(s, a4[i - 1]), c4), a4[i + 1]), c3), \
                       c5);                                                                     \
    }                                                                                           \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void CrossLoop2##SUFFIX(T* __restrict o0, T* __restrict o1, const T* __restrict a0, \
                                     const T* __restrict a1, const T* __restrict a2,            \
                                     const T* __restrict a3, int b, int e, T s) {                      \
    for (int i = b; i < e; ++i) {                                                           \
      const T c0 = a0[i], c1 = a1[i], c2 = a2[i], c3 = a3[i];                                   \
      o0[i] = P::Apply(P::Apply(P::Apply(P::Apply(First<T, P, S>(s, a1[i - 1]), c1), a1[i + 1]), c0), \
                       c2);                                                                     \
      o1[i] = P::Apply(P::Apply(P::Apply(P::Apply(First<T, P, S>(s, a2[i - 1]), c2), a2[i + 1]), c1), \
                       c3);                                                                     \
    }                                                                                           \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void CrossLoop1##SUFFIX(T* __restrict o0, const T* __restrict a0,                  \
                                     const T* __restrict a1, const T* __restrict a2, int b,     \
                                     int e, T s) {                                                     \
    for (int i = b; i < e; ++i)                                                             \
      o0[i] = P::Apply(P::Apply(Three<T, P, S>(a1, i, s), a0[i]), a2[i]);                          \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void TapsLoop##SUFFIX(                                                             \
      T* __restrict o0, const T* __restrict t0, const T* __restrict t1, const T* __restrict t2, \
      const T* __restrict t3, const T* __restrict t4, const T* __restrict t5,                   \
      const T* __restrict t6, const T* __restrict t7, const T* __restrict t8, int b, int e, T s) { \
    for (int i = b; i < e; ++i) {                                                           \
      const T u = P::Apply(P::Apply(P::Apply(First<T, P, S>(s, t0[i]), t1[i]), t2[i]), t3[i]);       \
      o0[i] = P::Apply(P::Apply(P::Apply(P::Apply(P::Apply(u, t4[i]), t5[i]), t6[i]), t7[i]),   \
                       t8[i]);                                                                  \
    }                                                                                           \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void Box4##SUFFIX(T* const* o, const T* const* a, int n, T s) {                    \
    const InnerSpans sp(n, BYTES / static_cast<int>(sizeof(T)));                                \
    for (int k = 0; k < sp.count; ++k)                                                          \
      BoxLoop4##SUFFIX<T, P, S>(o[0], o[1], o[2], o[3], a[0], a[1], a[2], a[3], a[4], a[5],        \
                             sp.begin[k], sp.end[k], s);                                        \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void Box2##SUFFIX(T* const* o, const T* const* a, int n, T s) {                    \
    const InnerSpans sp(n, BYTES / static_cast<int>(sizeof(T)));                                \
    for (int k = 0; k < sp.count; ++k)                                                          \
      BoxLoop2##SUFFIX<T, P, S>(o[0], o[1], a[0], a[1], a[2], a[3], sp.begin[k], sp.end[k], s);    \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void Box1##SUFFIX(T* const* o, const T* const* a, int n, T s) {                    \
    const InnerSpans sp(n, BYTES / static_cast<int>(sizeof(T)));                                \
    for (int k = 0; k < sp.count; ++k)                                                          \
      BoxLoop1##SUFFIX<T, P, S>(o[0], a[0], a[1], a[2], sp.begin[k], sp.end[k], s);                \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void Cross4##SUFFIX(T* const* o, const T* const* a, int n, T s) {                  \
    const InnerSpans sp(n, BYTES / static_cast<int>(sizeof(T)));                                \
    for (int k = 0; k < sp.count; ++k)                                                          \
      CrossLoop4##SUFFIX<T, P, S>(o[0], o[1], o[2], o[3], a[0], a[1], a[2], a[3], a[4], a[5],      \
                               sp.begin[k], sp.end[k], s);                                      \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void Cross2##SUFFIX(T* const* o, const T* const* a, int n, T s) {                  \
    const InnerSpans sp(n, BYTES / static_cast<int>(sizeof(T)));                                \
    for (int k = 0; k < sp.count; ++k)                                                          \
      CrossLoop2##SUFFIX<T, P, S>(o[0], o[1], a[0], a[1], a[2], a[3], sp.begin[k], sp.end[k], s);  \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void Cross1##SUFFIX(T* const* o, const T* const* a, int n, T s) {                  \
    const InnerSpans sp(n, BYTES / static_cast<int>(sizeof(T)));                                \
    for (int k = 0; k < sp.count; ++k)                                                          \
      CrossLoop1##SUFFIX<T, P, S>(o[0], a[0], a[1], a[2], sp.begin[k], sp.end[k], s);              \
  }                                                                                             \
  template <typename T, typename P, bool S>                                                     \
  ATTRIBUTES void Taps##SUFFIX(T* const* o, const T* const* t, int n, T s) {                    \
    const InnerSpans sp(n, BYTES / static_cast<int>(sizeof(T)));                                \
    for (int k = 0; k < sp.count; ++k)                                                          \
      TapsLoop##SUFFIX<T, P, S>(o[0], t[0], t[1], t[2], t[3], t[4], t[5], t[6], t[7], t[8],        \
                             sp.begin[k], sp.end[k], s);                                        \
  }

IMAGEOPS_WINDOW_LOOPS(Base, , 16)

#if (defined(__x86_64__) || defined(__i386__)) && defined(__GNUC__) && !defined(_WIN32)
#define IMAGEOPS_WINDOW_AVX2 1
IMAGEOPS_WINDOW_LOOPS(Avx2, __attribute__((target("avx2"))), 32)
#endif

#undef IMAGEOPS_WINDOW_LOOPS

#if defined(IMAGEOPS_WINDOW_AVX2)
// The box and cross passes of 2 and 4 rows for float, written with AVX2 intrinsics: the compiler's
// own vectorisation of the loops above keeps one pointer per member read
// (18 for the box), more than there are registers, and spills them in every iteration; these read
// each input row at one base and constant offsets. Pick(acc, v) is max(v, acc) (min for the
// minimum), whose answer is its second operand unless v beats acc: a NaN v never wins, exactly
// MaxPick/MinPick, so the chains are those of the loops above, seeded as floating-point types
// always are. A row shorter than a vector takes the loops above.
//   SUFFIX, TARGET: the names' suffix and the instruction set; V, WIDTH: the vector type and its
//   floats; LOAD, STORE, MAX, MIN, SET1: its intrinsics; NARROW(Box, R): the narrower pass.
#define IMAGEOPS_F32_PASSES(SUFFIX, TARGET, V, WIDTH, LOAD, STORE, MAX, MIN, SET1, NARROW)          \
  template <bool Maximum>                                                                         \
  __attribute__((target(TARGET), always_inline)) inline V Pick##SUFFIX(V acc, V v) {              \
    return Maximum ? MAX(v, acc) : MIN(v, acc);                                                   \
  }                                                                                               \
  /* Row a over columns i - 1 .. i + 1, from the seed; c is its column i. */                      \
  template <bool Maximum>                                                                         \
  __attribute__((target(TARGET), always_inline)) inline V Three##SUFFIX(                          \
      const float* a, std::ptrdiff_t i, V c, V s) {                                               \
    return Pick##SUFFIX<Maximum>(                                                                 \
        Pick##SUFFIX<Maximum>(Pick##SUFFIX<Maximum>(s, LOAD(a + i - 1)), c), LOAD(a + i + 1));    \
  }                                                                                               \
  /* The cross's output row: row a over three columns, then the centres above and below. */       \
  template <bool Maximum>                                                                         \
  __attribute__((target(TARGET), always_inline)) inline V Cross##SUFFIX(                          \
      const float* a, std::ptrdiff_t i, V c, V above, V below, V s) {                             \
    return Pick##SUFFIX<Maximum>(                                                                 \
        Pick##SUFFIX<Maximum>(Three##SUFFIX<Maximum>(a, i, c, s), above), below);                 \
  }                                                                                               \
  /* R output rows (2 or 4) of the box or the cross over the inner columns. */                    \
  template <bool Maximum, bool Box, int R>                                                        \
  __attribute__((target(TARGET))) void PassF32##SUFFIX(float* const* o, const float* const* a,    \
                                                       int n, float s) {                          \
    if (n - 2 < WIDTH) return NARROW(Box, R)(o, a, n, s);                                         \
    const InnerSpans sp(n, WIDTH);                                                                \
    const V seed = SET1(s);                                                                       \
    float* const o0 = o[0];                                                                       \
    float* const o1 = o[1];                                                                       \
    float* const o2 = o[R == 4 ? 2 : 0];                                                          \
    float* const o3 = o[R == 4 ? 3 : 0];                                                          \
    const float* const a0 = a[0];                                                                 \
    const float* const a1 = a[1];                                                                 \
    const float* const a2 = a[2];                                                                 \
    const float* const a3 = a[3];                                                                 \
    const float* const a4 = a[R == 4 ? 4 : 0];                                                    \
    const float* const a5 = a[R == 4 ? 5 : 0];                                                    \
    for (int k = 0; k < sp.count; ++k) {                                                          \
      for (std::ptrdiff_t i = sp.begin[k]; i < sp.end[k]; i += WIDTH) {                           \
        const V c0 = LOAD(a0 + i), c1 = LOAD(a1 + i), c2 = LOAD(a2 + i), c3 = LOAD(a3 + i);       \
        if (Box) {                                                                                \
          /* h_k: row k over three columns; output row j: h_j .. h_j+2, from shared pairs. */     \
          const V h0 = Three##SUFFIX<Maximum>(a0, i, c0, seed);                                   \
          const V h1 = Three##SUFFIX<Maximum>(a1, i, c1, seed);                                   \
          const V h2 = Three##SUFFIX<Maximum>(a2, i, c2, seed);                                   \
          const V h3 = Three##SUFFIX<Maximum>(a3, i, c3, seed);                                   \
          const V p12 = Pick##SUFFIX<Maximum>(h1, h2);                                            \
          STORE(o0 + i, Pick##SUFFIX<Maximum>(h0, p12));                                          \
          STORE(o1 + i, Pick##SUFFIX<Maximum>(p12, h3));                                          \
          if (R == 4) {                                                                           \
            const V h4 = Three##SUFFIX<Maximum>(a4, i, LOAD(a4 + i), seed);                       \
            const V h5 = Three##SUFFIX<Maximum>(a5, i, LOAD(a5 + i), seed);                       \
            const V p34 = Pick##SUFFIX<Maximum>(h3, h4);                                          \
            STORE(o2 + i, Pick##SUFFIX<Maximum>(h2, p34));                                        \
            STORE(o3 + i, Pick##SUFFIX<Maximum>(p34, h5));                                        \
          }                                                                                       \
        } else {                                                                                  \
          /* Output row j: row j + 1 over three columns, then the centres of rows j, j + 2. */    \
          STORE(o0 + i, Cross##SUFFIX<Maximum>(a1, i, c1, c0, c2, seed));                         \
          STORE(o1 + i, Cross##SUFFIX<Maximum>(a2, i, c2, c1, c3, seed));                         \
          if (R == 4) {                                                                           \
            const V c4 = LOAD(a4 + i), c5 = LOAD(a5 + i);                                         \
            STORE(o2 + i, Cross##SUFFIX<Maximum>(a3, i, c3, c2, c4, seed));                       \
            STORE(o3 + i, Cross##SUFFIX<Maximum>(a4, i, c4, c3, c5, seed));                       \
          }                                                                                       \
        }                                                                                         \
      }                                                                                           \
    }                                                                                             \
  }

// The loops above for float, as the passes of the vector width below fall back to them.
template <bool Maximum, bool Box, int R>
__attribute__((target("avx2"))) void GenericF32(float* const* o, const float* const* a, int n,
                                                float s) {
  using P = std::conditional_t<Maximum, MaxPick<float>, MinPick<float>>;
  if (Box)
    return R == 4 ? Box4Avx2<float, P, true>(o, a, n, s) : Box2Avx2<float, P, true>(o, a, n, s);
  return R == 4 ? Cross4Avx2<float, P, true>(o, a, n, s) : Cross2Avx2<float, P, true>(o, a, n, s);
}

#define IMAGEOPS_F32_GENERIC(Box, R) GenericF32<Maximum, Box, R>
#define IMAGEOPS_LOAD8(p) _mm256_loadu_ps(p)
#define IMAGEOPS_STORE8(p, v) _mm256_storeu_ps(p, v)
IMAGEOPS_F32_PASSES(Avx2, "avx2", __m256, 8, IMAGEOPS_LOAD8, IMAGEOPS_STORE8, _mm256_max_ps,
                    _mm256_min_ps, _mm256_set1_ps, IMAGEOPS_F32_GENERIC)
#undef IMAGEOPS_F32_GENERIC
#undef IMAGEOPS_LOAD8
#undef IMAGEOPS_STORE8
#undef IMAGEOPS_F32_PASSES

// AVX-512, float: whole rows, the edge columns included, in vectors of 16 from column 0 (rows are
// aligned as their array is), so that no load splits a cache line where the rows are aligned: the
// neighbours along the row come from the vectors before and after by lane shifts (valignd), the
// row's outside and the lanes past its end reading as the identity (masked loads and stores for
// the last vector). The chains are those of the loops above; the edge columns fold their members
// in another order, which can change only the sign of a zero result (as Edges can).
#define IMAGEOPS_512 __attribute__((target("avx512f"), always_inline)) inline

// Here and below the masked forms with every lane set: the plain ones pass GCC an undefined
// vector it warns about.
template <bool Maximum>
IMAGEOPS_512 __m512 Pick512(__m512 acc, __m512 v) {
  return Maximum ? _mm512_mask_max_ps(v, static_cast<__mmask16>(-1), v, acc)
                 : _mm512_mask_min_ps(v, static_cast<__mmask16>(-1), v, acc);
}

// Columns j .. j + 15 of a row of n, the lanes past its end the identity.
IMAGEOPS_512 __m512 Load512(const float* row, int j, int n, __m512 identity) {
  if (j + 16 <= n) return _mm512_loadu_ps(row + j);
  if (j >= n) return identity;
  return _mm512_mask_loadu_ps(identity, static_cast<__mmask16>((1u << (n - j)) - 1), row + j);
}

IMAGEOPS_512 void Store512(float* row, int j, int n, __m512 v) {
  if (j + 16 <= n)
    _mm512_storeu_ps(row + j, v);
  else
    _mm512_mask_storeu_ps(row + j, static_cast<__mmask16>((1u << (n - j)) - 1), v);
}

// One input row's vectors before, at and after the output columns.
struct Row512 {
  __m512 before, at, after;
};

// The row over three columns, from the seed.
template <bool Maximum>
IMAGEOPS_512 __m512 Three512(const Row512& r, __m512 seed) {
  const __m512i before = _mm512_castps_si512(r.before), at = _mm512_castps_si512(r.at);
  const __m512i after = _mm512_castps_si512(r.after);
  const __mmask16 all = static_cast<__mmask16>(-1);
  const __m512 left = _mm512_castsi512_ps(_mm512_mask_alignr_epi32(at, all, at, before, 15));
  const __m512 right = _mm512_castsi512_ps(_mm512_mask_alignr_epi32(at, all, after, at, 1));
  return Pick512<Maximum>(Pick512<Maximum>(Pick512<Maximum>(seed, left), r.at), right);
}

#undef IMAGEOPS_512

// R output rows (1, 2 or 4) of the box or the cross from input rows a[0 .. R + 2).
template <bool Maximum, bool Box, int R>
__attribute__((target("avx512f"))) void RowsF32Avx512(float* const* o, const float* const* a,
                                                      int n, float s) {
  const __m512 seed = _mm512_set1_ps(s);
  const __m512 identity =
      _mm512_set1_ps(Maximum ? DilationIdentity<float>() : ErosionIdentity<float>());
  constexpr int kIn = R + 2;
  Row512 r[kIn];
  for (int k = 0; k < kIn; ++k) r[k] = {identity, Load512(a[k], 0, n, identity), identity};
  for (int j = 0; j < n; j += 16) {
    for (int k = 0; k < kIn; ++k) r[k].after = Load512(a[k], j + 16, n, identity);
    if (Box) {
      __m512 h[kIn];
      for (int k = 0; k < kIn; ++k) h[k] = Three512<Maximum>(r[k], seed);
      if (R == 1) {
        Store512(o[0], j, n, Pick512<Maximum>(Pick512<Maximum>(h[0], h[1]), h[2]));
      } else {
        // Output row q: h_q .. h_q+2, from the pairs (h_q+1, h_q+2) shared by two rows.
        for (int q = 0; q < R; q += 2) {
          const __m512 pair = Pick512<Maximum>(h[q + 1], h[q + 2]);
          Store512(o[q], j, n, Pick512<Maximum>(h[q], pair));
          Store512(o[q + 1], j, n, Pick512<Maximum>(pair, h[q + 3]));
        }
      }
    } else {
      // Output row q: row q + 1 over three columns, then the centres of rows q and q + 2.
      for (int q = 0; q < R; ++q)
        Store512(o[q], j, n,
                 Pick512<Maximum>(Pick512<Maximum>(Three512<Maximum>(r[q + 1], seed), r[q].at),
                                  r[q + 2].at));
    }
    for (int k = 0; k < kIn; ++k) r[k] = {r[k].at, r[k].after, identity};
  }
}
#endif

// One pass's loop: output rows o[0 .. r), input rows a[0 .. r + 2) (9 member rows for the taps).
template <typename T>
using PassLoop = void (*)(T* const* o, const T* const* a, int n, T s);

// The loops of one element type and operation; index 0, 1, 2: 1, 2, 4 output rows per pass.
template <typename T>
struct WindowLoops {
  PassLoop<T> box[3];
  PassLoop<T> cross[3];
  PassLoop<T> taps;
  bool wholeRows = false;  // the box and cross loops write the edge columns too
};

// Seeded or not: a type without NaN whose padding is the identity needs no seed (floating-point
// types always take the seeded loops, which skip NaN).
template <typename T, typename P, bool Seeded>
WindowLoops<T> Choose() {
  constexpr bool S = Seeded || !std::numeric_limits<T>::is_integer;
#if defined(IMAGEOPS_WINDOW_AVX2)
  if (ChosenInstructionSet() >= InstructionSet::kAvx2) {
    if constexpr (std::is_same<T, float>::value) {
      constexpr bool M = P::kMaximum;
      if (ChosenInstructionSet() >= InstructionSet::kAvx512)
        return {{RowsF32Avx512<M, true, 1>, RowsF32Avx512<M, true, 2>, RowsF32Avx512<M, true, 4>},
                {RowsF32Avx512<M, false, 1>, RowsF32Avx512<M, false, 2>,
                 RowsF32Avx512<M, false, 4>},
                TapsAvx2<T, P, S>,
                true};
      return {{Box1Avx2<T, P, S>, PassF32Avx2<M, true, 2>, PassF32Avx2<M, true, 4>},
              {Cross1Avx2<T, P, S>, PassF32Avx2<M, false, 2>, PassF32Avx2<M, false, 4>},
              TapsAvx2<T, P, S>};
    }
    return {{Box1Avx2<T, P, S>, Box2Avx2<T, P, S>, Box4Avx2<T, P, S>},
            {Cross1Avx2<T, P, S>, Cross2Avx2<T, P, S>, Cross4Avx2<T, P, S>},
            TapsAvx2<T, P, S>};
  }
#endif
  return {{Box1Base<T, P, S>, Box2Base<T, P, S>, Box4Base<T, P, S>},
          {Cross1Base<T, P, S>, Cross2Base<T, P, S>, Cross4Base<T, P, S>},
          TapsBase<T, P, S>};
}

template <typename T>
const WindowLoops<T>& LoopsFor(bool maximum, bool seeded) {
  static const WindowLoops<T> max[2] = {Choose<T, MaxPick<T>, false>(),
                                        Choose<T, MaxPick<T>, true>()};
  static const WindowLoops<T> min[2] = {Choose<T, MinPick<T>, false>(),
                                        Choose<T, MinPick<T>, true>()};
  return (maximum ? max : min)[seeded ? 1 : 0];
}

enum class Shape { Box, Cross, Other };

Shape ShapeOf(const Window3x3& w) {
  bool box = true, cross = true;
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = 0; dx < 3; ++dx) {
      box = box && w.member[dy][dx];
      cross = cross && w.member[dy][dx] == (dx == 1 || dy == 1);
    }
  return box ? Shape::Box : cross ? Shape::Cross : Shape::Other;
}

// The members that an edge column reads: (input row 0 .. 2, column offset from the edge).
struct EdgeTaps {
  int count = 0;
  int row[6], column[6];
};

// The left edge reads columns 0 and 1 (dx 0, 1), the right one columns n - 2 and n - 1.
EdgeTaps EdgeTapsOf(const Window3x3& w, bool right) {
  EdgeTaps e;
  for (int dy = 0; dy < 3; ++dy)
    for (int dx = right ? 0 : 1; dx < (right ? 2 : 3); ++dx)
      if (w.member[dy][dx]) {
        e.row[e.count] = dy;
        e.column[e.count++] = dx - 1;
      }
  return e;
}

// The edge columns of one output row of at least three columns: `rows` are the input rows above,
// at and below it.
template <typename T, typename P>
void Edges(T* out, const T* const* rows, int n, const EdgeTaps& left, const EdgeTaps& right,
           T s) {
  T acc = s;
  for (int k = 0; k < left.count; ++k) acc = P::Apply(acc, rows[left.row[k]][left.column[k]]);
  out[0] = acc;
  acc = s;
  for (int k = 0; k < right.count; ++k)
    acc = P::Apply(acc, rows[right.row[k]][n - 1 + right.column[k]]);
  out[n - 1] = acc;
}

// Every column of one output row of one or two columns, with bounds tests.
template <typename T, typename P>
void NarrowRow(T* out, const T* const* rows, int n, const Window3x3& w, T s) {
  for (int i = 0; i < n; ++i) {
    T acc = s;
    for (int dy = 0; dy < 3; ++dy)
      for (int dx = 0; dx < 3; ++dx) {
        const int j = i + dx - 1;
        if (w.member[dy][dx] && j >= 0 && j < n) acc = P::Apply(acc, rows[dy][j]);
      }
    out[i] = acc;
  }
}

// Everything a pass needs, shared read-only by the slab tasks.
template <typename T>
struct WindowPass {
  const T* in;
  T* out;
  const T* identityRow;  // n elements of the identity: the rows outside a plane
  int n;                 // extent of dimension 0
  int height;            // extent of dimension 1
  Window3x3 window;
  EdgeTaps left, right;
  Shape shape;
  bool maximum;
  bool seeded;  // the loops start from the padding
  T pad;
};

// Rows [first, last) of the planes laid end to end (plane p's row y is p * height + y).
template <typename T, typename P>
void RunRows(const WindowPass<T>& p, std::int64_t first, std::int64_t last) {
  const WindowLoops<T>& loops = LoopsFor<T>(p.maximum, p.seeded);
  const std::ptrdiff_t n = p.n;
  const T* rows[6];
  T* outs[4];
  const T* taps[9];
  for (std::int64_t at = first; at < last;) {
    const std::int64_t plane = at / p.height;
    const int y = static_cast<int>(at - plane * p.height);
    const int left = static_cast<int>(std::min<std::int64_t>(last - at, p.height - y));
    const int r = left >= 4 ? 4 : left >= 2 ? 2 : 1;
    const int level = r == 4 ? 2 : r == 2 ? 1 : 0;
    const T* in = p.in + plane * p.height * n;
    T* out = p.out + plane * p.height * n;
    for (int k = 0; k < r + 2; ++k) {
      const int row = y - 1 + k;
      rows[k] = row >= 0 && row < p.height ? in + row * n : p.identityRow;
    }
    for (int k = 0; k < r; ++k) outs[k] = out + (y + k) * n;
    if (p.n > 2) {
      if (p.shape == Shape::Box) {
        loops.box[level](outs, rows, p.n, p.pad);
      } else if (p.shape == Shape::Cross) {
        loops.cross[level](outs, rows, p.n, p.pad);
      } else {
        for (int k = 0; k < r; ++k) {
          for (int dy = 0; dy < 3; ++dy)
            for (int dx = 0; dx < 3; ++dx)
              taps[dy * 3 + dx] = p.window.member[dy][dx] ? rows[k + dy] + (dx - 1) : p.identityRow;
          loops.taps(&outs[k], taps, p.n, p.pad);
        }
      }
    }
    const bool edgesDone = loops.wholeRows && p.shape != Shape::Other;
    for (int k = 0; k < r; ++k) {
      if (p.n <= 2)
        NarrowRow<T, P>(outs[k], &rows[k], p.n, p.window, p.pad);
      else if (!edgesDone)
        Edges<T, P>(outs[k], &rows[k], p.n, p.left, p.right, p.pad);
    }
    at += r;
  }
}

template <typename T>
class WindowTask : public CBlockThread {
public:
  WindowTask(const WindowPass<T>& pass, std::int64_t first, std::int64_t last)
      : pass_(pass), first_(first), last_(last) {}

  void RunBlock(int) override {
    if (pass_.maximum)
      RunRows<T, MaxPick<T>>(pass_, first_, last_);
    else
      RunRows<T, MinPick<T>>(pass_, first_, last_);
  }

private:
  const WindowPass<T>& pass_;
  std::int64_t first_, last_;
};

}  // namespace

bool FitsWindow3x3(bool dilate, const ArrayNT<unsigned char>& kernel, const CVector2<int>& centre,
                   Window3x3& window) {
  const int nd = kernel.GetDimsNum();
  if (nd < 2) return false;
  for (int d = 2; d < nd; ++d)
    if (kernel.GetDim(d) != 1) return false;
  const int k0 = kernel.GetDim(0), k1 = kernel.GetDim(1);
  const unsigned char* mask = kernel.GetOriginPtr();
  Window3x3 w;
  for (int s1 = 0; s1 < k1; ++s1)
    for (int s0 = 0; s0 < k0; ++s0) {
      if (!mask[s0 + static_cast<std::ptrdiff_t>(s1) * k0]) continue;
      int dx = s0 - centre[0], dy = s1 - centre[1];
      if (dilate) {
        dx = -dx;
        dy = -dy;
      }
      if (dx < -1 || dx > 1 || dy < -1 || dy > 1) return false;
      w.member[dy + 1][dx + 1] = true;
    }
  window = w;
  return true;
}

template <typename T>
void MorphologyWindow3x3(bool maximum, const ArrayNT<T>& in, ArrayNT<T>& out,
                         const Window3x3& window, T pad) {
  const int nd = in.GetDimsNum();
  const int n = in.GetDim(0), height = in.GetDim(1);
  std::int64_t rows = height;
  for (int d = 2; d < nd; ++d) rows *= in.GetDim(d);
  if (rows == 0 || n == 0) return;
  const std::vector<T> identityRow(static_cast<std::size_t>(n),
                                   maximum ? DilationIdentity<T>() : ErosionIdentity<T>());
  const T identity = identityRow[0];
  const bool seeded = !std::numeric_limits<T>::is_integer || pad != identity;
  const WindowPass<T> pass{in.GetOriginPtr(),        out.GetOriginPtr(),
                           identityRow.data(),       n,
                           height,                   window,
                           EdgeTapsOf(window, false), EdgeTapsOf(window, true),
                           ShapeOf(window),          maximum,
                           seeded,                   pad};
  // Slabs of whole passes where there are enough rows, so that a slab boundary costs no short
  // pass in the middle of a plane.
  const std::int64_t slabs = std::min<std::int64_t>(8, rows);
  auto boundary = [&](std::int64_t s) {
    return s == slabs ? rows : rows * s / slabs / 4 * 4;
  };
  CTOperation operation;
  for (std::int64_t s = 0; s < slabs; ++s)
    if (boundary(s) < boundary(s + 1))
      operation.AddTask(new WindowTask<T>(pass, boundary(s), boundary(s + 1)));
  operation.runConcurrent();
}

#define IMAGEOPS_WINDOW_INSTANTIATE(T)                                                   \
  template void MorphologyWindow3x3<T>(bool, const ArrayNT<T>&, ArrayNT<T>&, const Window3x3&, \
                                       T);
IMAGEOPS_WINDOW_INSTANTIATE(unsigned char)
IMAGEOPS_WINDOW_INSTANTIATE(unsigned short)
IMAGEOPS_WINDOW_INSTANTIATE(short)
IMAGEOPS_WINDOW_INSTANTIATE(float)
IMAGEOPS_WINDOW_INSTANTIATE(double)
IMAGEOPS_WINDOW_INSTANTIATE(signed char)
IMAGEOPS_WINDOW_INSTANTIATE(int)
IMAGEOPS_WINDOW_INSTANTIATE(unsigned int)
IMAGEOPS_WINDOW_INSTANTIATE(Ipp64s)
IMAGEOPS_WINDOW_INSTANTIATE(Ipp64u)
#undef IMAGEOPS_WINDOW_INSTANTIATE

}  // namespace detail
}  // namespace imageops
