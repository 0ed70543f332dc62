#include <imageops/Reconstruction.h>

#include <algorithm>
#include <cstdint>
#include <limits>
#include <vector>

#include "ArrayChecks.h"

namespace imageops {
namespace {

// The value that never raises a neighbour: the margin of both working arrays.
template <typename T>
T Lowest() {
  return std::numeric_limits<T>::has_infinity ? -std::numeric_limits<T>::infinity()
                                              : std::numeric_limits<T>::lowest();
}

// A FIFO of element indices in one buffer used as a ring; it doubles when full.
class IndexQueue {
public:
  explicit IndexQueue(int capacity) : ring_(std::max(capacity, 16)) {}

  bool isEmpty() const { return count_ == 0; }

  void Push(int index) {
    if (count_ == ring_.size()) Grow();
    ring_[tail_] = index;
    tail_ = tail_ + 1 == ring_.size() ? 0 : tail_ + 1;
    ++count_;
  }

  int Pop() {
    const int index = ring_[head_];
    head_ = head_ + 1 == ring_.size() ? 0 : head_ + 1;
    --count_;
    return index;
  }

private:
  void Grow() {
    std::vector<int> bigger(ring_.size() * 2);
    for (size_t i = 0; i < count_; ++i) bigger[i] = ring_[(head_ + i) % ring_.size()];
    ring_.swap(bigger);
    head_ = 0;
    tail_ = count_;
  }

  std::vector<int> ring_;
  size_t head_ = 0;
  size_t tail_ = 0;
  size_t count_ = 0;
};

// A neighbour of an element at position i of row r, for an image of extents e: position i + o
// (o in -1, 0, 1) of row r + rows, where the row lies `delta[d]` away in dimension d >= 1. It
// exists when both lie inside the image; `step` is its distance in elements.
struct Neighbour {
  int o;
  int rows;
  int step;
  std::vector<int> delta;  // per dimension; delta[0] is 0
};

// The neighbours of the step list of ReconSteps, made with the steps 3^d: each such step is read
// back in balanced ternary as the subscript offsets of one neighbour. 0 (the centre) is left out.
std::vector<Neighbour> Decode(const CVector2<int>& steps, const CVector2<int>& extents) {
  const int nd = extents.GetSize();
  std::vector<Neighbour> out;
  for (int k = 0; k < steps.GetSize(); ++k) {
    int f = steps[k];
    if (f == 0) continue;
    Neighbour nb{0, 0, 0, std::vector<int>(static_cast<std::size_t>(nd), 0)};
    int rowSize = 1;  // elements in the rows below dimension d
    for (int d = 0; d < nd; ++d) {
      const int r = ((f % 3) + 3) % 3;
      const int digit = r == 2 ? -1 : r;
      f = (f - digit) / 3;
      nb.delta[static_cast<std::size_t>(d)] = digit;
      nb.step += digit * rowSize;
      if (d > 0) nb.rows += digit * (rowSize / extents[0]);
      rowSize *= extents[d];
    }
    nb.o = nb.delta[0];
    out.push_back(std::move(nb));
  }
  return out;
}

// Whether the row at subscripts `sub` has the neighbour row of `nb` inside the image.
bool RowExists(const Neighbour& nb, const int* sub, const CVector2<int>& extents) {
  for (int d = 1; d < extents.GetSize(); ++d) {
    const int c = sub[d] + nb.delta[static_cast<std::size_t>(d)];
    if (c < 0 || c >= extents[d]) return false;
  }
  return true;
}

// The neighbours of one pass split for a row: those in other rows, and whether the one in the
// same row (o = -1 for the raster pass, +1 for the anti-raster) occurs.
struct PassSteps {
  std::vector<const Neighbour*> other;
  bool inRow = false;
};

PassSteps AllSteps(const std::vector<Neighbour>& list) {
  PassSteps p;
  for (const Neighbour& nb : list) {
    if (nb.rows == 0)
      p.inRow = true;
    else
      p.other.push_back(&nb);
  }
  return p;
}

// The pass steps whose rows exist for a row at `sub`: `all` itself for an inner row.
const PassSteps& StepsFor(const PassSteps& all, bool inner, const int* sub,
                          const CVector2<int>& extents, PassSteps& scratch) {
  if (inner) return all;
  scratch.inRow = all.inRow;
  scratch.other.clear();
  for (const Neighbour* nb : all.other)
    if (RowExists(*nb, sub, extents)) scratch.other.push_back(nb);
  return scratch;
}

// w[i] = max(w[i], other[i]) over a row. Kept out of line: inlined into the loop over steps, GCC's
// loop interchange at -O3 turns it inside out (the steps innermost), ten times slower.
template <typename T>
__attribute__((noinline)) void MaxInto(T* __restrict w, const T* __restrict other, int n) {
  for (int i = 0; i < n; ++i) w[i] = other[i] > w[i] ? other[i] : w[i];
}

// w[i] = max(w[i], src[i + o]) for the positions i of a row of n where i + o lies in the row too.
template <typename T>
void MaxIntoShifted(T* __restrict w, const T* __restrict src, int o, int n) {
  if (o == 0)
    MaxInto(w, src, n);
  else if (o < 0)
    MaxInto(w + 1, src, n - 1);
  else
    MaxInto(w, src + 1, n - 1);
}

// w[i] = max of row[i] and of the element at i + o of each listed neighbour row: the neighbours
// in other rows, which a pass has already finished when it reaches this row. Contiguous, so it
// vectorises.
template <typename T>
void MaxOfRows(T* __restrict w, const T* row, const std::vector<const Neighbour*>& steps, int n) {
  std::copy(row, row + n, w);
  for (const Neighbour* nb : steps) MaxIntoShifted(w, row + nb->rows * n, nb->o, n);
}

// The largest element of a row (a NaN never counts).
template <typename T>
T RowMax(const T* __restrict row, int n, T low) {
  T hi = low;
  for (int i = 0; i < n; ++i) hi = row[i] > hi ? row[i] : hi;
  return hi;
}

// One row of the result from the host's: the marker clipped to the mask; with the largest value
// of it and of the mask.
template <typename T>
void CopyRow(T* __restrict j, const T* __restrict marker, const T* __restrict mask, int n, T low,
             T& jmax, T& mmax) {
  T hj = low, hm = low;
  for (int i = 0; i < n; ++i) {
    const T v = marker[i] < mask[i] ? marker[i] : mask[i];
    j[i] = v;
    hj = v > hj ? v : hj;
    hm = mask[i] > hm ? mask[i] : hm;
  }
  jmax = hj;
  mmax = hm;
}

// The raster step of one row: each element takes the maximum of its finished neighbours and its
// left neighbour (just computed; none for the first element), then the minimum with the mask.
// Without neighbours along dimension 0 the elements of a row are independent. Returns the row's
// new maximum.
template <typename T>
T ForwardRow(T* __restrict j, const T* __restrict m, const T* __restrict w, int n, bool inRow,
             T low) {
  if (!inRow) {
    for (int i = 0; i < n; ++i) j[i] = m[i] < w[i] ? m[i] : w[i];
    return RowMax(j, n, low);
  }
  T prev = low, hi = low;
  for (int i = 0; i < n; ++i) {
    T v = w[i] > prev ? w[i] : prev;
    v = m[i] < v ? m[i] : v;
    j[i] = v;
    prev = v;
    hi = v > hi ? v : hi;
  }
  return hi;
}

// The anti-raster step of one row, from its last element to its first.
template <typename T>
T BackwardRow(T* __restrict j, const T* __restrict m, const T* __restrict w, int n, bool inRow,
              T low) {
  if (!inRow) {
    for (int i = 0; i < n; ++i) j[i] = m[i] < w[i] ? m[i] : w[i];
    return RowMax(j, n, low);
  }
  T next = low, hi = low;
  for (int i = n - 1; i >= 0; --i) {
    T v = w[i] > next ? w[i] : next;
    v = m[i] < v ? m[i] : v;
    j[i] = v;
    next = v;
    hi = v > hi ? v : hi;
  }
  return hi;
}

// flag[i] |= whether element i can raise the neighbour at i + o of the row `jq` (mask `mq`): the
// neighbour is below both element i and its own mask.
template <typename T>
void MarkAgainst(unsigned char* __restrict flag, const T* __restrict j, const T* __restrict jq,
                 const T* __restrict mq, int n) {
  for (int i = 0; i < n; ++i) flag[i] |= (jq[i] < j[i]) & (jq[i] < mq[i]);
}

// flag[i] = whether element i of the row can still raise a neighbour ahead of it (the leading
// steps whose rows exist, and the next element of its own row). Returns whether any flag is set.
template <typename T>
bool MarkRaisers(unsigned char* __restrict flag, const T* j, const T* m, const PassSteps& leading,
                 int n) {
  if (n <= 0) return false;  // rows are never empty; tells GCC's -Wstringop-overflow so too
  std::fill(flag, flag + n, static_cast<unsigned char>(0));
  if (leading.inRow && n > 1) MarkAgainst(flag, j, j + 1, m + 1, n - 1);
  for (const Neighbour* nb : leading.other) {
    const T* jq = j + nb->rows * n;
    const T* mq = m + nb->rows * n;
    if (nb->o == 0)
      MarkAgainst(flag, j, jq, mq, n);
    else if (nb->o < 0)
      MarkAgainst(flag + 1, j + 1, jq, mq, n - 1);
    else
      MarkAgainst(flag, j, jq + 1, mq + 1, n - 1);
  }
  unsigned char any = 0;
  for (int i = 0; i < n; ++i) any |= flag[i];
  return any != 0;
}

// The neighbour rows for the propagation: a neighbour of element i of a row lies at i + o of the
// row `rows` away, o in {-1, 0, 1}; `along[o + 1]` tells which o occur for that row. The
// neighbours within the element's own row are `left` (-1) and `right` (+1).
struct RowGroup {
  int rows;
  const Neighbour* any;  // one neighbour of the group: its row's offsets
  bool along[3];
};

struct Neighbours {
  std::vector<const Neighbour*> other;
  std::vector<RowGroup> groups;
  bool left = false;
  bool right = false;
};

bool SameAlong(const RowGroup& x, const RowGroup& y) {
  return x.along[0] == y.along[0] && x.along[1] == y.along[1] && x.along[2] == y.along[2];
}

Neighbours Group(const std::vector<Neighbour>& full) {
  Neighbours nb;
  for (const Neighbour& f : full) {
    if (f.rows == 0) {
      (f.o < 0 ? nb.left : nb.right) = true;
      continue;
    }
    nb.other.push_back(&f);
    auto g = std::find_if(nb.groups.begin(), nb.groups.end(),
                          [&](const RowGroup& r) { return r.rows == f.rows; });
    if (g == nb.groups.end()) {
      nb.groups.push_back(RowGroup{f.rows, &f, {false, false, false}});
      g = nb.groups.end() - 1;
    }
    g->along[f.o + 1] = true;
  }
  std::stable_sort(nb.groups.begin(), nb.groups.end(), [](const RowGroup& x, const RowGroup& y) {
    return x.along[0] * 4 + x.along[1] * 2 + x.along[2] < y.along[0] * 4 + y.along[1] * 2 + y.along[2];
  });
  return nb;
}

// Whether any element of a row is below both its mask and what reaches it: the common answer is
// no, found without a branch per element.
template <typename T>
bool CanRaise(const T* __restrict j, const T* __restrict m, const T* __restrict reach, int n) {
  unsigned char any = 0;
  for (int i = 0; i < n; ++i) {
    const T raised = m[i] < reach[i] ? m[i] : reach[i];
    any |= j[i] < raised;
  }
  return any != 0;
}

constexpr int kChunk = 32;

// The image's geometry for the propagation: the extents, the row length, and for every row
// whether all its neighbour rows exist (an inner row) and whether its mask is anywhere above the
// lowest value (a row whose mask is not can never be raised).
struct Geometry {
  const CVector2<int>& extents;
  int n;
  const std::vector<unsigned char>& inner;
  const std::vector<unsigned char>& open;
};

// The subscripts of row r in dimensions 1 and up (sub[0] = 0).
void RowSubscripts(int r, const CVector2<int>& extents, int* sub) {
  sub[0] = 0;
  for (int d = 1; d < extents.GetSize(); ++d) {
    sub[d] = r % extents[d];
    r /= extents[d];
  }
}

// The propagation: each queued element p first raises its own row, to the right and to the left,
// as far as the mask lets it (a run a .. b, p inside); then every element of the rows next to the
// run that a run element can raise is raised and queued. A lone element checks its neighbours one
// by one instead. Neighbours outside the image are left out: by their row (its subscripts) for a
// row at the image's border, by the row's ends along dimension 0. `spread` holds n + 2 elements,
// `sub` one int per dimension.
template <typename T>
void Propagate(T* __restrict j, const T* __restrict m, const Neighbours& nb, const Geometry& g,
               T* __restrict spread, int* sub, T low, IndexQueue& queue) {
  const int n = g.n;
  while (!queue.isEmpty()) {
    const int p = queue.Pop();
    const int r = p / n;
    const int rowStart = r * n, i0 = p - rowStart;
    const bool inner = g.inner[static_cast<std::size_t>(r)] != 0;
    if (!inner) RowSubscripts(r, g.extents, sub);
    const T v = j[p];
    int a = i0, b = i0;
    if (nb.right) {
      T cur = v;
      for (int i = i0 + 1; i < n; ++i) {
        const T raised = m[rowStart + i] < cur ? m[rowStart + i] : cur;
        if (!(j[rowStart + i] < raised)) break;
        j[rowStart + i] = cur = raised;
        b = i;
      }
    }
    if (nb.left) {
      T cur = v;
      for (int i = i0 - 1; i >= 0; --i) {
        const T raised = m[rowStart + i] < cur ? m[rowStart + i] : cur;
        if (!(j[rowStart + i] < raised)) break;
        j[rowStart + i] = cur = raised;
        a = i;
      }
    }

    if (a == b) {
      for (const Neighbour* f : nb.other) {
        const int i = i0 + f->o;
        if (i < 0 || i >= n || (!inner && !RowExists(*f, sub, g.extents))) continue;
        const int q = p + f->step;
        const T raised = m[q] < v ? m[q] : v;
        if (j[q] < raised) {
          j[q] = raised;
          queue.Push(q);
        }
      }
      continue;
    }

    // spread[y - lo]: the largest run element reaching position y of a neighbouring row through
    // the group's o, for y in lo .. hi (the run widened by one within the row). Groups with the
    // same o follow each other and share it.
    const int lo = a > 0 ? a - 1 : 0, hi = b < n - 1 ? b + 1 : n - 1, len = hi - lo + 1;
    const RowGroup* last = nullptr;
    for (const RowGroup& grp : nb.groups) {
      if (!inner && !RowExists(*grp.any, sub, g.extents)) continue;
      const int neighbourRow = r + grp.rows;
      if (!g.open[static_cast<std::size_t>(neighbourRow)]) continue;
      if (last == nullptr || !SameAlong(*last, grp)) {
        for (int i = 0; i < len; ++i) spread[i] = low;
        for (int o = -1; o <= 1; ++o) {
          if (!grp.along[o + 1]) continue;
          // Run elements x in a .. b reach y = x + o; keep y within lo .. hi.
          const int xa = std::max(a, lo - o), xb = std::min(b, hi - o);
          if (xa <= xb) MaxInto(spread + (xa + o - lo), j + rowStart + xa, xb - xa + 1);
        }
        last = &grp;
      }
      const int base = rowStart + grp.rows * n + lo;
      T* __restrict jr = j + base;
      const T* __restrict mr = m + base;
      if (!CanRaise(jr, mr, spread, len)) continue;
      // Raises are few (a run usually touches its neighbour rows at a joint or two): find them
      // chunk by chunk with the same test before the element-by-element raise.
      for (int c = 0; c < len; c += kChunk) {
        const int e = std::min(len, c + kChunk);
        if (!CanRaise(jr + c, mr + c, spread + c, e - c)) continue;
        for (int i = c; i < e; ++i) {
          const T raised = mr[i] < spread[i] ? mr[i] : spread[i];
          if (jr[i] < raised) {
            jr[i] = raised;
            queue.Push(base + i);
          }
        }
      }
    }
  }
}

// Whether the connectivity is a whole mask of extent 3 in each of its (at least one) dimensions
// whose members are symmetric about the centre: packed, element i mirrors element 3^d - 1 - i.
bool IsConnectivity(const ArrayNT<unsigned char>& c) {
  if (c.GetDimsNum() < 1 || !detail::IsWhole(c)) return false;
  for (int d = 0; d < c.GetDimsNum(); ++d)
    if (c.GetDim(d) != 3) return false;
  const unsigned char* m = c.GetOriginPtr();
  const int n = c.GetNumRoiEl();
  for (int i = 0; i < n / 2; ++i)
    if ((m[i] != 0) != (m[n - 1 - i] != 0)) return false;
  return true;
}

}  // namespace

template <typename T>
void Reconstruct(const ArrayNT<T>& marker, const ArrayNT<T>& mask,
                 const ArrayNT<unsigned char>& connectivity, ArrayNT<T>& result) {
  Exception::Verify(marker.isEqualDim(mask) && marker.isEqualDim(result),
                    "Reconstruct: marker, mask and result extents differ", __FILE__, __LINE__, 0);
  const int nd = marker.GetDimsNum();
  const int cd = connectivity.GetDimsNum();
  Exception::Verify(cd <= nd, "Reconstruct: the connectivity has more dimensions than the arrays",
                    __FILE__, __LINE__, 0);
  // Steps 3^d for the connectivity's dimensions must fit an int.
  Exception::Verify(cd <= 19, "Reconstruct: a connectivity of more than 19 dimensions",
                    __FILE__, __LINE__, 0);
  Exception::Verify(IsConnectivity(connectivity),
                    "Reconstruct: the connectivity must be a whole 3 x 3 (x 3 ...) mask, "
                    "symmetric about its centre",
                    __FILE__, __LINE__, 0);
  Exception::Verify(detail::IsWhole(marker) && detail::IsWhole(mask) && detail::IsWhole(result),
                    "Reconstruct: marker, mask and result must be whole arrays (no region of "
                    "interest)",
                    __FILE__, __LINE__, 0);
  const int total = marker.GetNumRoiEl();
  if (total == 0) return;
  const bool shared = detail::Overlap(result, marker, total) || detail::Overlap(result, mask, total);
  Exception::Verify(!shared, "Reconstruct: the result shares memory with the marker or the mask",
                    __FILE__, __LINE__, 0);
  // The three arrays are read and written as whole, packed arrays: rows one after another.
  const CVector2<int>& extents = marker.GetDims();
  const int n = extents[0];
  const int rowCount = total / n;
  T* j = result.GetDataPtr();
  const T* m = mask.GetDataPtr();
  const T low = Lowest<T>();

  // The marker clipped to the mask, straight into the result, and the largest value of every
  // row of both.
  std::vector<T> jmax(static_cast<std::size_t>(rowCount)), mmax(static_cast<std::size_t>(rowCount));
  {
    const T* src = marker.GetDataPtr();
    for (int r = 0; r < rowCount; ++r) {
      const std::size_t at = static_cast<std::size_t>(r) * static_cast<std::size_t>(n);
      CopyRow(j + at, src + at, m + at, n, low, jmax[static_cast<std::size_t>(r)],
              mmax[static_cast<std::size_t>(r)]);
    }
  }

  // The neighbours, from ReconSteps on the steps 3^d, which read back as subscript offsets.
  CVector2<int> ternary(nd);
  for (int d = 0, s = 1; d < nd; ++d) {
    ternary[d] = s;
    if (d + 1 < cd) s *= 3;
  }
  const ReconSteps nhood(nd, ternary, connectivity);
  const std::vector<Neighbour> trailingList = Decode(nhood.TrailingSteps, extents);
  const std::vector<Neighbour> leadingList = Decode(nhood.LeadingSteps, extents);
  const std::vector<Neighbour> fullList = Decode(nhood.FullSteps, extents);
  const PassSteps trailing = AllSteps(trailingList);
  const PassSteps leading = AllSteps(leadingList);
  const Neighbours full = Group(fullList);

  // The rows: a Strider over their first elements (extent 1 in dimension 0), walked forwards by
  // the raster pass and backwards by the anti-raster pass. A row is inner when every dimension
  // the connectivity reaches has a row before it and after it.
  CVector2<int> rowStart(nd), rowEnd(nd);
  for (int d = 0; d < nd; ++d) {
    rowStart[d] = 0;
    rowEnd[d] = d == 0 ? 1 : extents[d];
  }
  Strider rows(rowStart, rowEnd, extents, result.GetSteps());
  std::vector<unsigned char> inner(static_cast<std::size_t>(rowCount));
  for (rows.GotoStart(); !rows.isEnd(); ++rows) {
    bool in = true;
    for (int d = 1; d < cd; ++d) in = in && rows.GetIndex()[d] >= 1 && rows.GetIndex()[d] <= extents[d] - 2;
    inner[static_cast<std::size_t>(rows.GetCurrentIndex() / n)] = in;
  }

  // A pass leaves a row alone when nothing can change in it: its mask is all at the lowest value
  // (so is the row), or the row and every row its steps read from are all at the lowest value.
  // Then it cannot raise anything either.
  auto still = [&](int row, const PassSteps& steps) {
    if (!(mmax[static_cast<std::size_t>(row)] > low)) return true;
    if (jmax[static_cast<std::size_t>(row)] > low) return false;
    for (const Neighbour* nb : steps.other) {
      const int neighbourRow = row + nb->rows;
      if (jmax[static_cast<std::size_t>(neighbourRow)] > low) return false;
    }
    return true;
  };

  std::vector<T> w(static_cast<std::size_t>(n));
  std::vector<unsigned char> flag(static_cast<std::size_t>(n));
  PassSteps scratch;

  // Raster pass.
  for (rows.GotoStart(); !rows.isEnd(); ++rows) {
    const int at = rows.GetCurrentIndex(), r = at / n;
    const PassSteps& steps = StepsFor(trailing, inner[static_cast<std::size_t>(r)] != 0,
                                      rows.GetIndex().GetData(), extents, scratch);
    if (still(r, steps)) continue;
    MaxOfRows(w.data(), j + at, steps.other, n);
    jmax[static_cast<std::size_t>(r)] = ForwardRow(j + at, m + at, w.data(), n, steps.inRow, low);
  }

  // Anti-raster pass; queue each element that can still raise a neighbour ahead of it.
  IndexQueue queue(total / 64);
  for (rows.GotoEnd(); !rows.isStart(); --rows) {
    const int at = rows.GetCurrentIndex(), r = at / n;
    const PassSteps& steps = StepsFor(leading, inner[static_cast<std::size_t>(r)] != 0,
                                      rows.GetIndex().GetData(), extents, scratch);
    if (still(r, steps)) continue;
    MaxOfRows(w.data(), j + at, steps.other, n);
    jmax[static_cast<std::size_t>(r)] = BackwardRow(j + at, m + at, w.data(), n, steps.inRow, low);
    if (!MarkRaisers(flag.data(), j + at, m + at, steps, n)) continue;
    for (int i = n - 1; i >= 0; --i)
      if (flag[static_cast<std::size_t>(i)]) queue.Push(at + i);
  }

  std::vector<T> spread(static_cast<std::size_t>(n) + 2);
  std::vector<int> sub(static_cast<std::size_t>(nd));
  std::vector<unsigned char> open(static_cast<std::size_t>(rowCount));
  for (std::size_t r = 0; r < open.size(); ++r) open[r] = mmax[r] > low;
  const Geometry geometry{extents, n, inner, open};
  Propagate(j, m, full, geometry, spread.data(), sub.data(), low, queue);
}

// The exported instantiations (declared in the header, which gives them their export).
#define IMAGEOPS_RECONSTRUCT_INSTANTIATE(T)                                         \
  template void Reconstruct<T>(const ArrayNT<T>&, const ArrayNT<T>&, \
                               const ArrayNT<unsigned char>&, ArrayNT<T>&);
IMAGEOPS_RECONSTRUCT_INSTANTIATE(unsigned char)
IMAGEOPS_RECONSTRUCT_INSTANTIATE(signed char)
IMAGEOPS_RECONSTRUCT_INSTANTIATE(unsigned short)
IMAGEOPS_RECONSTRUCT_INSTANTIATE(short)
IMAGEOPS_RECONSTRUCT_INSTANTIATE(unsigned int)
IMAGEOPS_RECONSTRUCT_INSTANTIATE(int)
IMAGEOPS_RECONSTRUCT_INSTANTIATE(Ipp64u)
IMAGEOPS_RECONSTRUCT_INSTANTIATE(Ipp64s)
IMAGEOPS_RECONSTRUCT_INSTANTIATE(float)
IMAGEOPS_RECONSTRUCT_INSTANTIATE(double)
#undef IMAGEOPS_RECONSTRUCT_INSTANTIATE

}  // namespace imageops
