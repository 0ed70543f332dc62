#ifndef IMAGEOPS_TEST_TESTDATA_H
#define IMAGEOPS_TEST_TESTDATA_H

// Test data for the image operations: random values of every element type with the values where
// faults show (class extremes, infinities, NaN where asked), views of std::vector memory as
// arrays, and a comparison that takes NaN as equal to NaN.

#include <cmath>
#include <cstdint>
#include <limits>
#include <random>
#include <sstream>
#include <string>
#include <vector>

#include <gtest/gtest.h>
#include <ipprt/ippTypes.h>
#include <ndarray/ndarray.h>

#include "Reference.h"

namespace testdata {

// Every element type the image operations take: the integer types of the host's classes (uint8
// and logical, int8, uint16, int16, uint32, int32, uint64, int64), float and double.
using ImageTypes = ::testing::Types<unsigned char, signed char, unsigned short, short, unsigned int,
                                    int, Ipp64u, Ipp64s, float, double>;

// Random values of T: small integers with ties for integer types (so that maxima and minima are
// often shared), quarters for floating-point ones, with the class extremes (and infinities)
// sprinkled in; NaN too when `withNaN`.
template <typename T>
std::vector<T> Random(std::size_t n, std::mt19937& rng, bool withNaN = false) {
  std::vector<T> v(n);
  std::uniform_int_distribution<int> pick(0, 19);
  std::uniform_int_distribution<int> small(-40, 40);
  for (T& x : v) {
    const int p = pick(rng);
    if (p == 0) {
      x = std::numeric_limits<T>::has_infinity ? -std::numeric_limits<T>::infinity()
                                               : std::numeric_limits<T>::lowest();
    } else if (p == 1) {
      x = std::numeric_limits<T>::has_infinity ? std::numeric_limits<T>::infinity()
                                               : std::numeric_limits<T>::max();
    } else if (p == 2) {
      x = std::numeric_limits<T>::lowest();
    } else if (p == 3) {
      x = std::numeric_limits<T>::max();
    } else if (p == 4 && withNaN && std::numeric_limits<T>::has_quiet_NaN) {
      x = std::numeric_limits<T>::quiet_NaN();
    } else if (std::numeric_limits<T>::is_integer) {
      const int s = small(rng);
      x = static_cast<T>(std::numeric_limits<T>::is_signed ? s : s + 40);
    } else {
      x = static_cast<T>(small(rng) / 4.0);
    }
  }
  return v;
}

// Random 0/1 bytes, each 1 with the given chance.
inline std::vector<unsigned char> Bits(std::size_t n, std::mt19937& rng, double chance) {
  std::bernoulli_distribution one(chance);
  std::vector<unsigned char> v(n);
  for (unsigned char& x : v) x = one(rng) ? 1 : 0;
  return v;
}

// A view of the memory at `data` as an array of the extents (no copy; the memory must outlive it).
template <typename T>
ArrayNT<T> View(T* data, const reference::Extents& extents) {
  CVector2<int> e(static_cast<int>(extents.size()));
  for (std::size_t d = 0; d < extents.size(); ++d) e[static_cast<int>(d)] = extents[d];
  ArrayNT<T> array(CVector2<int>(0));
  array.Wrap(data, e);
  return array;
}

// A view of the vector's memory as an array of the extents (no copy; the vector must outlive it).
template <typename T>
ArrayNT<T> View(std::vector<T>& data, const reference::Extents& extents) {
  static T none{};
  return View(data.empty() ? &none : data.data(), extents);
}

inline std::string Text(const reference::Extents& e) {
  std::ostringstream s;
  for (std::size_t d = 0; d < e.size(); ++d) s << (d ? " x " : "") << e[d];
  if (e.empty()) s << "(no dimension)";
  return s.str();
}

// Equal element by element, NaN equal to NaN; the first difference is reported.
template <typename T>
::testing::AssertionResult SameValues(const std::vector<T>& got, const std::vector<T>& want) {
  if (got.size() != want.size())
    return ::testing::AssertionFailure() << got.size() << " elements, expected " << want.size();
  for (std::size_t i = 0; i < got.size(); ++i) {
    const bool bothNaN = got[i] != got[i] && want[i] != want[i];
    if (!bothNaN && !(got[i] == want[i]))
      return ::testing::AssertionFailure()
             << "element " << i << " is " << +got[i] << ", expected " << +want[i];
  }
  return ::testing::AssertionSuccess();
}

}  // namespace testdata

#endif
