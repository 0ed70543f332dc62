#ifndef NDARRAY_STRIDER_H
#define NDARRAY_STRIDER_H

#include <ndarray/CVector2.h>
#include <ndarray/ndarray_export.h>

/// Iterator over an N-dimensional box of subscripts, normally an array's ROI, in column-major
/// order (subscript 0 fastest). At every position it holds the subscripts and the linear index
/// (sum of subscript x step), counted from the element whose subscripts are all 0.
///
///     for (Strider s = array.GetStrider(); !s.isEnd(); ++s)
///       sum += origin[s.GetCurrentIndex()];       // s.GetIndex()[d] is subscript d
///
/// Cost model: construction allocates six small vectors and works out the carry steps once;
/// a step of the walk is one addition to the index and one increment and compare of subscript 0,
/// plus one addition per dimension that wraps. Walking never allocates or multiplies.
///
/// Fast path: along dimension 0 the elements of a run are adjacent, so a loop that does not need
/// the subscripts of every element can take a whole run at a time, as a hand-written loop does:
///
///     for (Strider s = array.GetStrider(); !s.isEnd(); s.NextRun()) {
///       const T* run = origin + s.GetCurrentIndex();
///       for (int i = 0, n = s.GetRunLength(); i < n; ++i) sum += run[i];
///     }
///
/// Sharing: the copy constructor shares all six vectors with the source (advancing either moves
/// the subscripts both report; each keeps its own indices). Assignment copies values and never
/// shares with its source. A box with an extent of 0 in any dimension is an empty walk: isEnd()
/// and, after GotoEnd(), isStart() are true at once.
class NDARRAY_API Strider {
public:
  /// Walks subscripts start[d] .. end[d] - 1 with the given steps; sizes are kept, never read.
  Strider(const CVector2<int>& start, const CVector2<int>& end, const CVector2<int>& sizes,
          const CVector2<int>& steps);
  /// Walks from start to the end of an array of the given sizes, with column-major steps.
  Strider(const CVector2<int>& start, const CVector2<int>& sizes);
  Strider(const Strider& other) = default;
  ~Strider() = default;

  /// Copies the source's values into this Strider's own vectors and returns a copy of the result
  /// (a copy that shares this Strider's vectors).
  Strider operator=(const Strider& other);

  /// Moves to the next element; past the last one isEnd() becomes true and stays true.
  void operator++() {
    ++currentIndex;
    if (++sub_[0] < end_[0]) return;
    CarryForward();
  }

  /// Elements left in the current run along dimension 0, the current one included.
  int GetRunLength() const { return end_[0] - sub_[0]; }

  /// Moves to the first element of the next run, as GetRunLength() calls of operator++ would.
  void NextRun() {
    currentIndex += end_[0] - 1 - sub_[0];
    sub_[0] = end_[0] - 1;
    ++*this;
  }

  /// Moves to the previous element; before the first one isStart() becomes true.
  void operator--() {
    --currentIndex;
    if (--sub_[0] >= start_[0]) return;
    CarryBackward();
  }

  void GotoStart() {
    for (int d = 0; d < dimsNum; ++d) sub_[d] = start_[d];
    currentIndex = startIndex;
  }

  void GotoEnd() {
    for (int d = 0; d < dimsNum; ++d) sub_[d] = end_[d] - 1;
    currentIndex = endIndex;
  }

  /// True only after stepping back past the first element.
  bool isStart() const { return currentIndex < startIndex; }
  /// True only after stepping past the last element.
  bool isEnd() const { return currentIndex > endIndex; }

  /// The subscripts of the current position (the vector itself, not a copy).
  const CSafeVector<int>& GetIndex() const { return subscripts; }
  int GetDim() const { return dimsNum; }
  /// Subscript i of the current position; "index is out of range" unless 0 <= i < GetDim().
  int GetSubIndex(int i) { return subscripts[i]; }

  int GetCurrentIndex() const { return currentIndex; }
  int GetStartIndex() const { return startIndex; }
  int GetEndIndex() const { return endIndex; }

private:
  void Init(const CVector2<int>& start, const CVector2<int>& end, const CVector2<int>& sizes,
            const CVector2<int>& steps);
  void CacheData();

  // The wrap part of operator++: dimension 0 has run past its end. Every index below is < N,
  // and all cached vectors hold N entries, so the raw accesses stay in range.
  void CarryForward() {
    int d = 0;
    for (;;) {
      if (currentIndex > endIndex) return;  // past the last element: subscript 0 stays at its end
      sub_[d] = start_[d];
      if (++d == dimsNum) return;
      currentIndex += carry_[d];
      if (++sub_[d] < end_[d]) return;
    }
  }

  // The wrap part of operator--: dimension 0 has run below its start.
  void CarryBackward() {
    int d = 0;
    for (;;) {
      sub_[d] = end_[d] - 1;
      if (++d == dimsNum) return;
      currentIndex -= carry_[d];
      if (--sub_[d] >= start_[d]) return;
    }
  }

  int dimsNum;
  int currentIndex;
  int startIndex;
  int endIndex;
  CSafeVector<int> subscripts;
  CSafeVector<int> steps;
  CSafeVector<int> carrySteps;
  CSafeVector<int> startSubs;
  CSafeVector<int> endSubs;
  CSafeVector<int> dimSizes;

  // Element pointers of subscripts, startSubs, endSubs and carrySteps for the walk. They point
  // into storage the vectors above hold (shared by copies), so they live as long as the vectors.
  int* sub_;
  int* start_;
  int* end_;
  int* carry_;
};

#endif
