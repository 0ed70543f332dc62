/*
 * Works out result extents and offsets for the output shapes of a neighbourhood operation, and
 * copies a box of elements between two arrays of any element size. The extent and start lists may
 * differ in length: a missing trailing extent counts as 1 and a missing start as 0. The functions
 * share no state, and dimension 0 is the one whose elements lie next to each other in memory.
 */
#include <imageops/MorphologyShape.h>

#include <cstdint>
#include <cstring>
#include <limits>
#include <vector>

namespace imageops {
namespace {

int Extent(const CVector2<int>& extents, int d) { return d < extents.GetSize() ? extents[d] : 1; }

int Start(const CVector2<int>& starts, int d) { return d < starts.GetSize() ? starts[d] : 0; }

int Longer(const CVector2<int>& a, const CVector2<int>& b) {
  return a.GetSize() > b.GetSize() ? a.GetSize() : b.GetSize();
}

}  // namespace

CVector2<int> ShapedExtents(OutputShape shape, const CVector2<int>& input,
                            const CVector2<int>& nhood) {
  const int n = Longer(input, nhood);
  bool empty = false;
  // An input with a zero extent keeps its own extents for every shape: 0x5 with a 3x3
  // neighbourhood stays 0x5, where full would otherwise give 2x7.
  for (int d = 0; d < input.GetSize(); ++d) empty = empty || input[d] == 0;
  CVector2<int> out(n);
  for (int d = 0; d < n; ++d) {
    // 64 bits, so that the sum below cannot overflow before the range check.
    const std::int64_t a = Extent(input, d);
    const std::int64_t s = Extent(nhood, d);
    std::int64_t e = a;
    if (!empty && shape == OutputShape::kFull) e = a + s - 1;
    // Extents 5 and 3 give 3 here and 7 for full; 2 and 4 give -1, raised to 0.
    if (!empty && shape == OutputShape::kValid) e = a - s + 1 > 0 ? a - s + 1 : 0;
    Exception::Verify(e <= std::numeric_limits<int>::max(),
                      "ShapedExtents: a result extent beyond 2147483647", __FILE__, __LINE__, 0);
    out[d] = static_cast<int>(e);
  }
  return out;
}

CVector2<int> ShapeOrigin(OutputShape shape, bool dilation, const CVector2<int>& nhood) {
  const int n = nhood.GetSize();
  CVector2<int> origin(n);
  for (int d = 0; d < n; ++d) {
    const int size = nhood[d] > 0 ? nhood[d] : 1;
    const int c = (size - 1) / 2;
    // The two sides differ only for even sizes: size 4 has c = 1, so dilation gives 2 and the
    // other case 1.
    origin[d] = shape == OutputShape::kSame ? 0 : dilation ? size - 1 - c : c;
  }
  return origin;
}

void CopyBox(const void* from, const CVector2<int>& fromExtents, const CVector2<int>& fromStart,
             void* to, const CVector2<int>& toExtents, const CVector2<int>& toStart,
             const CVector2<int>& size, int elementBytes) {
  int n = 0;
  for (const CVector2<int>* list : {&fromExtents, &fromStart, &toExtents, &toStart, &size})
    n = list->GetSize() > n ? list->GetSize() : n;
  // An empty box returns before the bounds check, so its starts are not tested.
  for (int d = 0; d < size.GetSize(); ++d)
    if (size[d] == 0) return;
  // Element steps of both arrays, and the offsets of the box's first element.
  std::vector<std::int64_t> fromStep(static_cast<std::size_t>(n)), toStep(fromStep);
  std::int64_t fs = 1, ts = 1, fromAt = 0, toAt = 0;
  for (int d = 0; d < n; ++d) {
    const std::int64_t s = Extent(size, d);
    const std::int64_t f = Start(fromStart, d), t = Start(toStart, d);
    const bool inside =
        f >= 0 && t >= 0 && f + s <= Extent(fromExtents, d) && t + s <= Extent(toExtents, d);
    Exception::Verify(inside, "CopyBox: the box leaves an array", __FILE__, __LINE__, 0);
    fromStep[static_cast<std::size_t>(d)] = fs;
    toStep[static_cast<std::size_t>(d)] = ts;
    fromAt += f * fs;
    toAt += t * ts;
    fs *= Extent(fromExtents, d);
    ts *= Extent(toExtents, d);
  }
  if (n == 0) return;
  const auto* src = static_cast<const unsigned char*>(from);
  auto* dst = static_cast<unsigned char*>(to);
  const std::size_t rowBytes = static_cast<std::size_t>(size[0]) * elementBytes;
  // An odometer over the rows of the box (dimensions 1 and up).
  std::vector<int> at(static_cast<std::size_t>(n), 0);
  for (;;) {
    // Offsets count elements and become bytes only here; memcpy needs rows that do not overlap.
    std::memcpy(dst + toAt * elementBytes, src + fromAt * elementBytes, rowBytes);
    int d = 1;
    for (; d < n; ++d) {
      const std::size_t k = static_cast<std::size_t>(d);
      fromAt += fromStep[k];
      toAt += toStep[k];
      if (++at[k] < Extent(size, d)) break;
      // A finished dimension rewinds and carries into the next: with step 4 and size 3 the offset
      // runs 0, 4, 8, 12, then back to 0.
      fromAt -= fromStep[k] * Extent(size, d);
      toAt -= toStep[k] * Extent(size, d);
      at[k] = 0;
    }
    // The carry passed the last dimension, so all rows are done; with one dimension this holds
    // after the first row.
    if (d == n) return;
  }
}

}  // namespace imageops
