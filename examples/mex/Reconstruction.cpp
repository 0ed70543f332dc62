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

// The raster step of one row: each element takes the maximum of its finished neighbours and its
// left neighbour (just computed; the margin for the first element), then the minimum with the
// mask. Without neighbours along dimension 0 the elements of a row are independent.
template <typename T>
void ForwardRow(T* __restrict j, const T* __restrict m, const T* __restrict w, int n, bool inRow) {
  if (!inRow) {
    for (int i = 0; i < n; ++i) j[i] = m[i] < w[i] ? m[i] : w[i];
    return;
  }
  T prev = j[-1];
  for (int i = 0; i < n; ++i) {
    T v = w[i] > prev ? w[i] : prev;
    v = m[i] < v ? m[i] : v;
    j[i] = v;
    prev = v;
  }
}

// The anti-raster step of one row, from its last element to its first.
template <typename T>
void BackwardRow(T* __restrict j, const T* __restrict m, const T* __restrict w, int n, bool inRow) {
  if (!inRow) {
    for (int i = 0; i < n; ++i) j[i] = m[i] < w[i] ? m[i] : w[i];
    return;
  }
  T next = j[n];
  for (int i = n - 1; i >= 0; --i) {
    T v = w[i] > next ? w[i] : next;
    v = m[i] < v ? m[i] : v;
    j[i] = v;
    next = v;
  }
}

// flag[i] = whether element i of the row can still raise a neighbour ahead of it: one whose value
// is below both its own and its mask.
template <typename T>
void MarkRaisers(unsigned char* __restrict flag, const T* __restrict j, const T* __restrict m,
                 const CVector2<int>& leading, int n) {
  std::fill(flag, flag + n, static_cast<unsigned char>(0));
  for (int k = 0; k < leading.GetSize(); ++k) {
    const int step = leading[k];
    if (step == 0) continue;
    const T* __restrict jq = j + step;
    const T* __restrict mq = m + step;
    for (int i = 0; i < n; ++i) flag[i] |= (jq[i] < j[i]) & (jq[i] < mq[i]);
  }
}

// The propagation: every queued element raises its neighbours as far as their mask allows, and
// each raised neighbour is queued in turn.
template <typename T>
void Propagate(T* __restrict j, const T* __restrict m, const int* __restrict steps, int count,
               IndexQueue& queue) {
  while (!queue.isEmpty()) {
    const int p = queue.Pop();
    const T v = j[p];
    for (int k = 0; k < count; ++k) {
      const int q = p + steps[k];
      const T jq = j[q];
      if (jq < v && m[q] != jq) {
        j[q] = m[q] < v ? m[q] : v;
        queue.Push(q);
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
  std::fill(j, j + total, low);
  std::fill(m, m + total, low);

  // The rows of the image inside the working arrays: a Strider over their first elements (extent
  // 1 in dimension 0), walked forwards by the raster pass and backwards by the anti-raster pass.
  const int n = marker.GetDim(0);
  CVector2<int> rowEnd(nd);
  for (int d = 0; d < nd; ++d) rowEnd[d] = J.GetRoiStarts()[d] + (d == 0 ? 1 : J.GetRoiSizes()[d]);
  Strider rows(J.GetRoiStarts(), rowEnd, J.GetDims(), J.GetSteps());

  // Copy the marker, clipped to the mask, and the mask in (the host arrays hold the rows one
  // after another).
  const T* src = marker.GetDataPtr();
  const T* lim = mask.GetDataPtr();
  for (; !rows.isEnd(); ++rows, src += n, lim += n) {
    T* jr = j + rows.GetCurrentIndex();
    T* mr = m + rows.GetCurrentIndex();
    for (int i = 0; i < n; ++i) {
      mr[i] = lim[i];
      jr[i] = src[i] < lim[i] ? src[i] : lim[i];
    }
  }

  const ReconSteps nhood(nd, J.GetSteps(), connectivity);
  const StepSplit trailing = Split(nhood.TrailingSteps);
  const StepSplit leading = Split(nhood.LeadingSteps);
  std::vector<int> full;
  for (int k = 0; k < nhood.FullSteps.GetSize(); ++k)
    if (nhood.FullSteps[k] != 0) full.push_back(nhood.FullSteps[k]);

  std::vector<T> w(n);
  std::vector<unsigned char> flag(n);

  // Raster pass.
  for (rows.GotoStart(); !rows.isEnd(); ++rows) {
    const int r = rows.GetCurrentIndex();
    MaxOfRows(w.data(), j + r, trailing.other, n);
    ForwardRow(j + r, m + r, w.data(), n, trailing.inRow);
  }

  // Anti-raster pass; queue each element that can still raise a neighbour ahead of it.
  IndexQueue queue(total / 64);
  for (rows.GotoEnd(); !rows.isStart(); --rows) {
    const int r = rows.GetCurrentIndex();
    MaxOfRows(w.data(), j + r, leading.other, n);
    BackwardRow(j + r, m + r, w.data(), n, leading.inRow);
    MarkRaisers(flag.data(), j + r, m + r, nhood.LeadingSteps, n);
    for (int i = n - 1; i >= 0; --i)
      if (flag[i]) queue.Push(r + i);
  }

  Propagate(j, m, full.data(), static_cast<int>(full.size()), queue);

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
