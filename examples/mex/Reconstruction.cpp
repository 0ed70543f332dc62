#include "Reconstruction.h"

#include <algorithm>
#include <limits>
#include <vector>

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

// The non-zero entries of a step list (a 0 would only compare an element with itself), split
// into the neighbours along dimension 0 (the steps -1 and +1: inside the current row) and the
// others (in other rows).
struct StepSplit {
  std::vector<int> other;
  bool inRow = false;
};

StepSplit Split(const CVector2<int>& steps) {
  StepSplit split;
  for (int k = 0; k < steps.GetSize(); ++k) {
    if (steps[k] == -1 || steps[k] == 1)
      split.inRow = true;
    else if (steps[k] != 0)
      split.other.push_back(steps[k]);
  }
  return split;
}

// w[i] = max(w[i], other[i]) over a row. Kept out of line: inlined into the loop over steps, GCC's
// loop interchange at -O3 turns it inside out (the steps innermost), ten times slower.
template <typename T>
__attribute__((noinline)) void MaxInto(T* __restrict w, const T* __restrict other, int n) {
  for (int i = 0; i < n; ++i) w[i] = other[i] > w[i] ? other[i] : w[i];
}

// w[i] = max(row[i], row[i + step]) for every step: the neighbours in other rows, which a pass has
// already finished when it reaches this row. Contiguous, so it vectorises.
template <typename T>
void MaxOfRows(T* __restrict w, const T* __restrict row, const std::vector<int>& steps, int n) {
  std::copy(row, row + n, w);
  for (int step : steps) MaxInto(w, row + step, n);
}

// The largest element of a row (a NaN never counts).
template <typename T>
T RowMax(const T* __restrict row, int n, T low) {
  T hi = low;
  for (int i = 0; i < n; ++i) hi = row[i] > hi ? row[i] : hi;
  return hi;
}

// One row of the working arrays from the host's: the mask, and the marker clipped to it; with the
// largest value of each.
template <typename T>
void CopyRow(T* __restrict j, T* __restrict m, const T* __restrict marker,
             const T* __restrict mask, int n, T low, T& jmax, T& mmax) {
  T hj = low, hm = low;
  for (int i = 0; i < n; ++i) {
    const T v = marker[i] < mask[i] ? marker[i] : mask[i];
    m[i] = mask[i];
    j[i] = v;
    hj = v > hj ? v : hj;
    hm = mask[i] > hm ? mask[i] : hm;
  }
  jmax = hj;
  mmax = hm;
}

// The raster step of one row: each element takes the maximum of its finished neighbours and its
// left neighbour (just computed; the margin for the first element), then the minimum with the
// mask. Without neighbours along dimension 0 the elements of a row are independent. Returns the
// row's new maximum.
template <typename T>
T ForwardRow(T* __restrict j, const T* __restrict m, const T* __restrict w, int n, bool inRow,
             T low) {
  if (!inRow) {
    for (int i = 0; i < n; ++i) j[i] = m[i] < w[i] ? m[i] : w[i];
    return RowMax(j, n, low);
  }
  T prev = j[-1], hi = low;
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
  T next = j[n], hi = low;
  for (int i = n - 1; i >= 0; --i) {
    T v = w[i] > next ? w[i] : next;
    v = m[i] < v ? m[i] : v;
    j[i] = v;
    next = v;
    hi = v > hi ? v : hi;
  }
  return hi;
}

// The rows (in units of the row step) that the steps other than the in-row ones reach.
std::vector<int> RowOffsets(const std::vector<int>& steps, int rowStep) {
  std::vector<int> rows;
  const int half = rowStep / 2;
  for (int f : steps) {
    const int q = f >= 0 ? (f + half) / rowStep : -((half - f) / rowStep);
    if (std::find(rows.begin(), rows.end(), q) == rows.end()) rows.push_back(q);
  }
  return rows;
}

// flag[i] = whether element i of the row can still raise a neighbour ahead of it: one whose value
// is below both its own and its mask.
// Returns whether any flag is set.
template <typename T>
bool MarkRaisers(unsigned char* __restrict flag, const T* __restrict j, const T* __restrict m,
                 const CVector2<int>& leading, int n) {
  std::fill(flag, flag + n, static_cast<unsigned char>(0));
  for (int k = 0; k < leading.GetSize(); ++k) {
    const int step = leading[k];
    if (step == 0) continue;
    const T* __restrict jq = j + step;
    const T* __restrict mq = m + step;
    for (int i = 0; i < n; ++i) flag[i] |= (jq[i] < j[i]) & (jq[i] < mq[i]);
  }
  unsigned char any = 0;
  for (int i = 0; i < n; ++i) any |= flag[i];
  return any != 0;
}

// The neighbour steps for the propagation, by row: a neighbour of element p is p + row + o with o
// in {-1, 0, 1} along dimension 0; `along[o + 1]` tells which o occur for that row. The steps
// within the element's own row (row 0) are `left` (-1) and `right` (+1); `other` lists the rest.
struct RowGroup {
  int row;
  bool along[3];
};

struct Neighbours {
  std::vector<int> other;
  std::vector<RowGroup> rows;
  bool left = false;
  bool right = false;
};

bool SameAlong(const RowGroup& x, const RowGroup& y) {
  return x.along[0] == y.along[0] && x.along[1] == y.along[1] && x.along[2] == y.along[2];
}

Neighbours Group(const CVector2<int>& steps, int rowStep) {
  Neighbours nb;
  for (int k = 0; k < steps.GetSize(); ++k) {
    const int f = steps[k];
    if (f == 0) continue;
    // f = row + o with |o| <= 1 < rowStep / 2: row is f rounded to a multiple of the row step.
    const int half = rowStep / 2;
    const int q = f >= 0 ? (f + half) / rowStep : -((half - f) / rowStep);
    const int row = q * rowStep, o = f - row;
    if (row == 0) {
      (o < 0 ? nb.left : nb.right) = true;
      continue;
    }
    nb.other.push_back(f);
    auto g = std::find_if(nb.rows.begin(), nb.rows.end(), [&](const RowGroup& r) { return r.row == row; });
    if (g == nb.rows.end()) {
      nb.rows.push_back(RowGroup{row, {false, false, false}});
      g = nb.rows.end() - 1;
    }
    g->along[o + 1] = true;
  }
  std::stable_sort(nb.rows.begin(), nb.rows.end(), [](const RowGroup& x, const RowGroup& y) {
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

// The propagation: each queued element p first raises its own row, to the right and to the left,
// as far as the mask lets it (a run a .. b, p inside); then every element of the rows next to the
// run that a run element can raise is raised and queued. A lone element checks its neighbour steps
// one by one instead. `spread` holds n + 4 elements.
template <typename T>
void Propagate(T* __restrict j, const T* __restrict m, const Neighbours& nb, T* __restrict spread,
               T low, IndexQueue& queue) {
  const int* other = nb.other.data();
  const int count = static_cast<int>(nb.other.size());
  while (!queue.isEmpty()) {
    const int p = queue.Pop();
    const T v = j[p];
    int a = p, b = p;
    if (nb.right) {
      T cur = v;
      for (int q = p + 1;; ++q) {
        const T raised = m[q] < cur ? m[q] : cur;
        if (!(j[q] < raised)) break;
        j[q] = cur = raised;
        b = q;
      }
    }
    if (nb.left) {
      T cur = v;
      for (int q = p - 1;; --q) {
        const T raised = m[q] < cur ? m[q] : cur;
        if (!(j[q] < raised)) break;
        j[q] = cur = raised;
        a = q;
      }
    }

    if (a == b) {
      for (int k = 0; k < count; ++k) {
        const int q = p + other[k];
        const T raised = m[q] < v ? m[q] : v;
        if (j[q] < raised) {
          j[q] = raised;
          queue.Push(q);
        }
      }
      continue;
    }

    // spread[i - (a - 1)]: the largest element of the row reaching position i of a neighbouring
    // row through the group's o, for i in a - 1 .. b + 1 (the row's margins read as the lowest
    // value). Groups with the same o follow each other and share it.
    const int first = a - 1, len = b - a + 3;
    const RowGroup* last = nullptr;
    for (const RowGroup& g : nb.rows) {
      if (last == nullptr || !SameAlong(*last, g)) {
        const T* row = j + first;
        for (int i = 0; i < len; ++i) spread[i] = low;
        if (g.along[0]) MaxInto(spread, row + 1, len);
        if (g.along[1]) MaxInto(spread, row, len);
        if (g.along[2]) MaxInto(spread, row - 1, len);
        last = &g;
      }
      T* __restrict jr = j + g.row + first;
      const T* __restrict mr = m + g.row + first;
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
            queue.Push(g.row + first + i);
          }
        }
      }
    }
  }
}

}  // namespace

template <typename T>
void Reconstruct(const ArrayNT<T>& marker, const ArrayNT<T>& mask,
                 const ArrayNT<unsigned char>& connectivity, ArrayNT<T>& result) {
  Exception::Verify(marker.isEqualDim(mask) && marker.isEqualDim(result), "Sizes mismatch",
                    __FILE__, __LINE__, 0);
  const int nd = marker.GetDimsNum();
  Exception::Verify(connectivity.GetDimsNum() <= nd, "Dimension mismatch", __FILE__, __LINE__, 0);
  if (marker.GetNumRoiEl() == 0) return;

  // Working arrays: the image with a margin of one element wherever the connectivity reaches.
  CVector2<int> margin(nd);
  for (int d = 0; d < nd; ++d) margin[d] = d < connectivity.GetDimsNum() ? 1 : 0;
  ArrayNT<T> J(CVector2<int>(0)), I(CVector2<int>(0));
  J.Init(IppDataTypeOf<T>::value, marker.GetDims(), margin, margin);
  I.Init(IppDataTypeOf<T>::value, marker.GetDims(), margin, margin);
  int total = 1;
  for (int d = 0; d < nd; ++d) total *= J.GetDim(d);
  T* j = J.GetOriginPtr();
  T* m = I.GetOriginPtr();
  const T low = Lowest<T>();

  // The rows of the image inside the working arrays: a Strider over their first elements (extent
  // 1 in dimension 0), walked forwards by the raster pass and backwards by the anti-raster pass.
  const int n = marker.GetDim(0);
  CVector2<int> rowEnd(nd);
  for (int d = 0; d < nd; ++d) rowEnd[d] = J.GetRoiStarts()[d] + (d == 0 ? 1 : J.GetRoiSizes()[d]);
  Strider rows(J.GetRoiStarts(), rowEnd, J.GetDims(), J.GetSteps());

  // Copy the marker, clipped to the mask, and the mask in (the host arrays hold the rows one
  // after another), and note the largest value of every row of both; a row is numbered by its
  // first element's index divided by the row step, margin rows included (their maximum is low).
  const int rowStep = nd > 1 ? J.GetSteps()[1] : total;
  std::vector<T> jmax(total / rowStep + 1, low), mmax(total / rowStep + 1, low);
  // Every padded row is visited once, in memory order: a row of the image gets its two margin
  // elements (when dimension 0 has a margin) around its copied elements, a margin row is filled.
  const int lead0 = J.GetRoiStarts()[0], padded0 = J.GetDim(0);
  CVector2<int> padStart(nd), padEnd(nd);
  for (int d = 0; d < nd; ++d) {
    padStart[d] = d == 0 ? lead0 : 0;
    padEnd[d] = d == 0 ? lead0 + 1 : J.GetDim(d);
  }
  const T* src = marker.GetDataPtr();
  const T* lim = mask.GetDataPtr();
  for (Strider all(padStart, padEnd, J.GetDims(), J.GetSteps()); !all.isEnd(); ++all) {
    T* jr = j + all.GetCurrentIndex() - lead0;
    T* mr = m + all.GetCurrentIndex() - lead0;
    if (!J.isInRoi(all.GetIndex())) {
      std::fill(jr, jr + padded0, low);
      std::fill(mr, mr + padded0, low);
      continue;
    }
    std::fill(jr, jr + lead0, low);
    std::fill(mr, mr + lead0, low);
    jr += lead0;
    mr += lead0;
    CopyRow(jr, mr, src, lim, n, low, jmax[all.GetCurrentIndex() / rowStep],
            mmax[all.GetCurrentIndex() / rowStep]);
    std::fill(jr + n, jr + padded0 - lead0, low);
    std::fill(mr + n, mr + padded0 - lead0, low);
    src += n;
    lim += n;
  }

  const ReconSteps nhood(nd, J.GetSteps(), connectivity);
  const StepSplit trailing = Split(nhood.TrailingSteps);
  const StepSplit leading = Split(nhood.LeadingSteps);
  const std::vector<int> trailingRows = RowOffsets(trailing.other, rowStep);
  const std::vector<int> leadingRows = RowOffsets(leading.other, rowStep);
  const Neighbours full = Group(nhood.FullSteps, rowStep);

  // A pass leaves a row alone when nothing can change in it: its mask is all at the lowest value
  // (so is the row), or the row and every row its steps read from are all at the lowest value.
  // Then it cannot raise anything either.
  auto still = [&](int row, const std::vector<int>& reads) {
    if (!(mmax[row] > low)) return true;
    if (jmax[row] > low) return false;
    for (int dr : reads)
      if (jmax[row + dr] > low) return false;
    return true;
  };

  std::vector<T> w(n);
  std::vector<unsigned char> flag(n);

  // Raster pass.
  for (rows.GotoStart(); !rows.isEnd(); ++rows) {
    const int r = rows.GetCurrentIndex();
    if (still(r / rowStep, trailingRows)) continue;
    MaxOfRows(w.data(), j + r, trailing.other, n);
    jmax[r / rowStep] = ForwardRow(j + r, m + r, w.data(), n, trailing.inRow, low);
  }

  // Anti-raster pass; queue each element that can still raise a neighbour ahead of it.
  IndexQueue queue(total / 64);
  for (rows.GotoEnd(); !rows.isStart(); --rows) {
    const int r = rows.GetCurrentIndex();
    if (still(r / rowStep, leadingRows)) continue;
    MaxOfRows(w.data(), j + r, leading.other, n);
    jmax[r / rowStep] = BackwardRow(j + r, m + r, w.data(), n, leading.inRow, low);
    if (!MarkRaisers(flag.data(), j + r, m + r, nhood.LeadingSteps, n)) continue;
    for (int i = n - 1; i >= 0; --i)
      if (flag[i]) queue.Push(r + i);
  }

  std::vector<T> spread(n + 4);
  Propagate(j, m, full, spread.data(), low, queue);

  T* dst = result.GetDataPtr();
  for (rows.GotoStart(); !rows.isEnd(); ++rows, dst += n)
    std::copy(j + rows.GetCurrentIndex(), j + rows.GetCurrentIndex() + n, dst);
}

template void Reconstruct<unsigned char>(const ArrayNT<unsigned char>&,
                                         const ArrayNT<unsigned char>&,
                                         const ArrayNT<unsigned char>&, ArrayNT<unsigned char>&);
template void Reconstruct<unsigned short>(const ArrayNT<unsigned short>&,
                                          const ArrayNT<unsigned short>&,
                                          const ArrayNT<unsigned char>&, ArrayNT<unsigned short>&);
template void Reconstruct<short>(const ArrayNT<short>&, const ArrayNT<short>&,
                                 const ArrayNT<unsigned char>&, ArrayNT<short>&);
template void Reconstruct<float>(const ArrayNT<float>&, const ArrayNT<float>&,
                                 const ArrayNT<unsigned char>&, ArrayNT<float>&);
template void Reconstruct<double>(const ArrayNT<double>&, const ArrayNT<double>&,
                                  const ArrayNT<unsigned char>&, ArrayNT<double>&);
