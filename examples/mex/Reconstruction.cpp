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

// The non-zero entries of a step list (a 0 would only compare an element with itself).
std::vector<int> NonZero(const CVector2<int>& steps) {
  std::vector<int> out;
  for (int k = 0; k < steps.GetSize(); ++k)
    if (steps[k] != 0) out.push_back(steps[k]);
  return out;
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

  // The ROI of the working arrays is the image: copy the marker, clipped to the mask, and the mask
  // in, run by run (the host arrays are contiguous, in the same order).
  const T* src = marker.GetDataPtr();
  const T* lim = mask.GetDataPtr();
  Strider s = J.GetStrider();
  for (; !s.isEnd(); s.NextRun()) {
    const int at = s.GetCurrentIndex(), n = s.GetRunLength();
    for (int i = 0; i < n; ++i) {
      m[at + i] = lim[i];
      j[at + i] = std::min(src[i], lim[i]);
    }
    src += n;
    lim += n;
  }

  const ReconSteps nhood(nd, J.GetSteps(), connectivity);
  const std::vector<int> trailing = NonZero(nhood.TrailingSteps);
  const std::vector<int> leading = NonZero(nhood.LeadingSteps);
  const std::vector<int> full = NonZero(nhood.FullSteps);

  // Raster pass: the neighbours already visited.
  for (s.GotoStart(); !s.isEnd(); s.NextRun()) {
    const int at = s.GetCurrentIndex(), n = s.GetRunLength();
    for (int p = at; p < at + n; ++p) {
      T v = j[p];
      for (int t : trailing) v = std::max(v, j[p + t]);
      j[p] = std::min(v, m[p]);
    }
  }

  // Anti-raster pass: the neighbours ahead; queue an element that can still raise one of them.
  IndexQueue queue(total / 16);
  for (s.GotoEnd(); !s.isStart(); --s) {
    const int p = s.GetCurrentIndex();
    T v = j[p];
    for (int l : leading) v = std::max(v, j[p + l]);
    v = std::min(v, m[p]);
    j[p] = v;
    for (int l : leading) {
      const int q = p + l;
      if (j[q] < v && j[q] < m[q]) {
        queue.Push(p);
        break;
      }
    }
  }

  // Propagation: raise the neighbours of every queued element as far as their mask allows.
  while (!queue.isEmpty()) {
    const int p = queue.Pop();
    const T v = j[p];
    for (int f : full) {
      const int q = p + f;
      if (j[q] < v && m[q] != j[q]) {
        j[q] = std::min(v, m[q]);
        queue.Push(q);
      }
    }
  }

  T* dst = result.GetDataPtr();
  for (s.GotoStart(); !s.isEnd(); s.NextRun()) {
    const int at = s.GetCurrentIndex(), n = s.GetRunLength();
    std::copy(j + at, j + at + n, dst);
    dst += n;
  }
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
