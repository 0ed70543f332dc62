#ifndef IMAGEOPS_TEST_REFERENCE_H
#define IMAGEOPS_TEST_REFERENCE_H

// Plain brute-force references of the image operations, written once for the tests: element by
// element, from the definitions, with no shortcut of the library's (no inset, no line split, no
// queue). Arrays are std::vector in host order (dimension 0 fastest) with their extents beside.

#include <cmath>
#include <cstdint>
#include <limits>
#include <type_traits>
#include <vector>

namespace reference {

using Extents = std::vector<int>;

inline int Count(const Extents& e) {
  int n = 1;
  for (int x : e) n *= x;
  return n;
}

// Steps to the next subscript: the odometer used by every reference below. False past the end.
inline bool Next(std::vector<int>& sub, const Extents& e) {
  for (std::size_t d = 0; d < e.size(); ++d) {
    if (++sub[d] < e[d]) return true;
    sub[d] = 0;
  }
  return false;
}

inline int Linear(const std::vector<int>& sub, const Extents& e) {
  int at = 0, step = 1;
  for (std::size_t d = 0; d < e.size(); ++d) {
    at += sub[d] * step;
    step *= e[d];
  }
  return at;
}

// Flat dilation (or erosion) of `in` by the mask: at every element x, the maximum (minimum) of
// in[x - o] (in[x + o]) over the members at offset o from the centre (size - 1) / 2, starting
// from `pad`; an element outside the array does not count, and a NaN never wins (v > acc is
// false). The mask may have fewer dimensions than the array (extent 1 beyond).
template <typename T>
std::vector<T> Morphology(bool dilate, const std::vector<T>& in, const Extents& extents,
                          const std::vector<unsigned char>& mask, const Extents& maskExtents,
                          T pad) {
  const std::size_t nd = extents.size();
  Extents me(nd, 1);
  for (std::size_t d = 0; d < maskExtents.size(); ++d) me[d] = maskExtents[d];
  std::vector<T> out(in.size(), pad);
  if (in.empty()) return out;
  std::vector<int> x(nd, 0);
  do {
    T acc = pad;
    if (Count(me) > 0) {
      std::vector<int> s(nd, 0), y(nd);
      do {
        if (!mask[static_cast<std::size_t>(Linear(s, me))]) continue;
        bool inside = true;
        for (std::size_t d = 0; d < nd; ++d) {
          const int o = s[d] - (me[d] - 1) / 2;
          y[d] = dilate ? x[d] - o : x[d] + o;
          inside = inside && y[d] >= 0 && y[d] < extents[d];
        }
        if (!inside) continue;
        const T v = in[static_cast<std::size_t>(Linear(y, extents))];
        if (dilate ? v > acc : v < acc) acc = v;
      } while (Next(s, me));
    }
    out[static_cast<std::size_t>(Linear(x, extents))] = acc;
  } while (Next(x, extents));
  return out;
}

// A height as the image host converts a double to the class of T: integers round half away from
// zero and saturate (NaN is 0), float takes the nearest float (an infinity past the largest float
// and half its last unit), double stays. Worked in long double, whose 64-bit mantissa holds every
// 64-bit integer bound exactly.
template <typename T>
T HostCast(double h) {
  using L = std::numeric_limits<T>;
  if constexpr (std::is_integral_v<T>) {
    if (std::isnan(h)) return T(0);
    const long double r = std::round(static_cast<long double>(h));
    if (r <= static_cast<long double>(L::lowest())) return L::lowest();
    if (r >= static_cast<long double>(L::max())) return L::max();
    return static_cast<T>(r);
  } else if constexpr (std::is_same_v<T, float>) {
    const long double a = std::fabs(static_cast<long double>(h));
    const long double most = L::max();
    if (std::isnan(h) || a <= most) return static_cast<float>(h);
    const float big = a - most < std::ldexp(1.0L, 103) ? L::max() : L::infinity();
    return h < 0 ? -big : big;
  } else {
    return static_cast<T>(h);
  }
}

// a + h or a - h as the host forms it: exact, then saturated to T, for integers (in a 128-bit
// integer); in T's arithmetic for floating point.
template <typename T>
T HostSum(T a, T h, bool add) {
  using L = std::numeric_limits<T>;
  if constexpr (std::is_integral_v<T>) {
    const __int128 s = add ? static_cast<__int128>(a) + h : static_cast<__int128>(a) - h;
    if (s < static_cast<__int128>(L::lowest())) return L::lowest();
    if (s > static_cast<__int128>(L::max())) return L::max();
    return static_cast<T>(s);
  } else {
    return add ? static_cast<T>(a + h) : static_cast<T>(a - h);
  }
}

// Grey-weighted dilation (or erosion): at every element x, the maximum (minimum) of
// in[x - o] + h(o) (in[x + o] - h(o)) over the members at offset o from the centre
// (size - 1) / 2, h converted by HostCast and the sum formed by HostSum; outside the array the
// value read is `pad`, its height added all the same. The running value starts at -Inf / +Inf
// (the type's lowest / largest value for integers) and a NaN never wins. `heights` has the
// mask's extents.
template <typename T>
std::vector<T> WeightedMorphology(bool dilate, const std::vector<T>& in, const Extents& extents,
                                  const std::vector<unsigned char>& mask,
                                  const Extents& maskExtents, const std::vector<double>& heights,
                                  T pad) {
  using L = std::numeric_limits<T>;
  const T identity = dilate ? (L::has_infinity ? -L::infinity() : L::lowest())
                            : (L::has_infinity ? L::infinity() : L::max());
  const std::size_t nd = extents.size();
  Extents me(nd, 1);
  for (std::size_t d = 0; d < maskExtents.size(); ++d) me[d] = maskExtents[d];
  std::vector<T> out(in.size(), identity);
  if (in.empty() || Count(me) == 0) return out;
  std::vector<int> x(nd, 0);
  do {
    T acc = identity;
    std::vector<int> s(nd, 0), y(nd);
    do {
      const std::size_t m = static_cast<std::size_t>(Linear(s, me));
      if (!mask[m]) continue;
      bool inside = true;
      for (std::size_t d = 0; d < nd; ++d) {
        const int o = s[d] - (me[d] - 1) / 2;
        y[d] = dilate ? x[d] - o : x[d] + o;
        inside = inside && y[d] >= 0 && y[d] < extents[d];
      }
      const T v = inside ? in[static_cast<std::size_t>(Linear(y, extents))] : pad;
      const T t = HostSum(v, HostCast<T>(heights[m]), dilate);
      if (dilate ? t > acc : t < acc) acc = t;
    } while (Next(s, me));
    out[static_cast<std::size_t>(Linear(x, extents))] = acc;
  } while (Next(x, extents));
  return out;
}

// Grey reconstruction by dilation: start from min(marker, mask) and raise every element to the
// minimum of its mask and the maximum over itself and its neighbours (the connectivity's members,
// a 3 x 3 ... mask of at most the array's dimensions) until nothing changes. Sweeps alternate
// between both directions, which only speeds up reaching the same fixed point.
template <typename T>
std::vector<T> Reconstruct(const std::vector<T>& marker, const std::vector<T>& mask,
                           const Extents& extents, const std::vector<unsigned char>& conn,
                           int connDims) {
  const std::size_t nd = extents.size();
  std::vector<T> j(marker.size());
  for (std::size_t i = 0; i < j.size(); ++i) j[i] = marker[i] < mask[i] ? marker[i] : mask[i];
  if (j.empty()) return j;
  // The members as offsets in the array's dimensions.
  std::vector<std::vector<int>> offsets;
  const Extents ce(static_cast<std::size_t>(connDims), 3);
  std::vector<int> s(static_cast<std::size_t>(connDims), 0);
  do {
    if (!conn[static_cast<std::size_t>(Linear(s, ce))]) continue;
    std::vector<int> o(nd, 0);
    for (int d = 0; d < connDims; ++d)
      o[static_cast<std::size_t>(d)] = s[static_cast<std::size_t>(d)] - 1;
    offsets.push_back(o);
  } while (Next(s, ce));

  std::vector<std::vector<int>> subs;
  std::vector<int> x(nd, 0);
  do subs.push_back(x);
  while (Next(x, extents));

  std::vector<int> y(nd);
  for (bool changed = true, forward = true; changed; forward = !forward) {
    changed = false;
    for (std::size_t k = 0; k < subs.size(); ++k) {
      const std::vector<int>& at = subs[forward ? k : subs.size() - 1 - k];
      const std::size_t i = static_cast<std::size_t>(Linear(at, extents));
      T best = j[i];
      for (const std::vector<int>& o : offsets) {
        bool inside = true;
        for (std::size_t d = 0; d < nd; ++d) {
          y[d] = at[d] + o[d];
          inside = inside && y[d] >= 0 && y[d] < extents[d];
        }
        if (!inside) continue;
        const T v = j[static_cast<std::size_t>(Linear(y, extents))];
        if (v > best) best = v;
      }
      const T raised = mask[i] < best ? mask[i] : best;
      if (raised > j[i]) {
        j[i] = raised;
        changed = true;
      }
    }
  }
  return j;
}

// The dimensions n subscripts see: the first n - 1, then the product of the rest; ones beyond.
inline std::vector<std::int64_t> Fold(const std::vector<std::int64_t>& dims, std::size_t n) {
  std::vector<std::int64_t> f(n, 1);
  for (std::size_t k = 0; k < dims.size(); ++k) f[k < n ? k : n - 1] *= dims[k];
  return f;
}

// The 1-based linear index of 1-based subscripts, one per folded dimension.
inline double Sub2Ind(const std::vector<std::int64_t>& folded, const std::vector<double>& subs) {
  double index = 0, step = 1;
  for (std::size_t k = 0; k < folded.size(); ++k) {
    index += (subs[k] - 1) * step;
    step *= static_cast<double>(folded[k]);
  }
  return index + 1;
}

// The 1-based subscripts of a 1-based linear index, one per folded dimension.
inline std::vector<double> Ind2Sub(const std::vector<std::int64_t>& folded, double index) {
  std::vector<double> subs(folded.size());
  auto rest = static_cast<std::int64_t>(index) - 1;
  for (std::size_t k = 0; k < folded.size(); ++k) {
    subs[k] = static_cast<double>(rest % folded[k] + 1);
    rest /= folded[k];
  }
  return subs;
}

}  // namespace reference

#endif
