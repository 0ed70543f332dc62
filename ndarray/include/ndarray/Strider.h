#ifndef NDARRAY_STRIDER_H
#define NDARRAY_STRIDER_H

#include <cstdint>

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
    // End subscript 0 is read before subscript 0 is stored: the compiler cannot tell the two
    // vectors apart, and read after the store it would wait for the store to finish.
    int* const sub = sub_;
    const int end0 = end_[0];
    const int next = sub[0] + 1;
    ++currentIndex;
    sub[0] = next;
    if (next < end0) return;
    WrapForward();
  }

  /// Elements left in the current run along dimension 0, the current one included.
  int GetRunLength() const { return end_[0] - sub_[0]; }

  /// Moves to the first element of the next run, as GetRunLength() calls of operator++ would.
  void NextRun() {
    const int last = end_[0] - 1;
    currentIndex += last - sub_[0] + 1;
    sub_[0] = last + 1;
    WrapForward();
  }

  /// Moves to the previous element; before the first one isStart() becomes true.
  void operator--() {
    int* const sub = sub_;
    const int start0 = start_[0];
    const int previous = sub[0] - 1;
    --currentIndex;
    sub[0] = previous;
    if (previous >= start0) return;
    WrapBackward();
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

  int GetCurrentIndex() const { return static_cast<int>(currentIndex); }
  int GetStartIndex() const { return static_cast<int>(startIndex); }
  int GetEndIndex() const { return static_cast<int>(endIndex); }

private:
  void Init(const CVector2<int>& start, const CVector2<int>& end, const CVector2<int>& sizes,
            const CVector2<int>& steps);
  void CacheData();

  // The wrap part of operator++: subscript 0 has just reached its end. Past the last element
  // nothing more changes; otherwise each dimension that reaches its end goes back to its start and
  // the next one moves on. Inline, with no call, so that a walk keeps its state in registers.
  // Subscript 0 is stored last, so that the compiler knows its value after every step and need not
  // load it again. Every index below is < N, and all cached vectors hold N entries, so the raw
  // accesses stay in range.
  void WrapForward() {
    if (currentIndex > endIndex) return;  // past the last element: subscript 0 stays at its end
    int* const sub = sub_;
    const int first = start_[0];
    for (int d = 1; d < dimsNum; ++d) {
      currentIndex += carry_[d];
      if (++sub[d] < end_[d] || currentIndex > endIndex) break;
      sub[d] = start_[d];
    }
    sub[0] = first;
  }

  // The wrap part of operator--: subscript 0 has just gone below its start.
  void WrapBackward() {
    int d = 0;
    for (;;) {
      sub_[d] = end_[d] - 1;
      if (++d == dimsNum) return;
      currentIndex -= carry_[d];
      if (--sub_[d] >= start_[d]) return;
    }
  }

  // The indices are kept 64 bits wide, in a type that an int store cannot alias: the steps store
  // the subscripts, ints in heap storage the compiler cannot tell apart from this object, and with
  // int indices every such store made it load the indices again. Their values always fit an int
  // (Init refuses a box whose indices do not), and the getters return them as int.
  int dimsNum;
  std::int64_t currentIndex;
  std::int64_t startIndex;
  std::int64_t endIndex;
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
