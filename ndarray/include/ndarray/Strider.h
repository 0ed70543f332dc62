#ifndef NDARRAY_STRIDER_H
#define NDARRAY_STRIDER_H

#include <cstdint>
#include <limits>

#include <ndarray/CVector2.h>
#include <ndarray/ndarray_export.h>

// Marks a member a walk calls only in rare cases, so that its call costs the walk's loop nothing.
#if defined(__GNUC__)
#define NDARRAY_STRIDER_COLD __attribute__((cold, noinline))
#elif defined(_MSC_VER)
#define NDARRAY_STRIDER_COLD __declspec(noinline)
#else
#define NDARRAY_STRIDER_COLD
#endif

/// Iterator over an N-dimensional box of subscripts, normally an array's ROI, in column-major
/// order (subscript 0 fastest). At every position it holds the subscripts and the linear index
/// (sum of subscript x step), counted from the element whose subscripts are all 0.
///
///     for (Strider s = array.GetStrider(); !s.isEnd(); ++s)
///       sum += origin[s.GetCurrentIndex()];       // s.GetIndex()[d] is subscript d
///
/// Cost model: construction allocates six small vectors and works out the carry steps once.
/// Within a run a step is one increment, compare and store of subscript 0 (the index follows
/// from it), and isEnd() is one compare of subscript 0 with the same limit; at the end of a run,
/// one addition per dimension that wraps. Walking never allocates or multiplies.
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
/// the subscripts both report; each keeps its own indices). While they share, both take the
/// general step, element by element; one that holds its vectors alone again takes the fast step
/// from its next GotoStart() or GotoEnd(). Assignment copies values and never shares with its
/// source, but it returns a copy of the target. Writing a subscript through GetIndex() is not a
/// way to move a Strider: its index would follow subscript 0 within the run.
///
/// A box with an extent of 0 in any dimension is an empty walk: isEnd() and, after GotoEnd(),
/// isStart() are true at once.
class NDARRAY_API Strider {
public:
  /// Walks subscripts start[d] .. end[d] - 1 with the given steps; sizes are kept, never read.
  Strider(const CVector2<int>& start, const CVector2<int>& end, const CVector2<int>& sizes,
          const CVector2<int>& steps);
  /// Walks from start to the end of an array of the given sizes, with column-major steps.
  Strider(const CVector2<int>& start, const CVector2<int>& sizes);
  /// Shares the source's six vectors. From then on neither index follows the shared subscript 0
  /// until that Strider is again the only holder of its subscripts and goes to its start or end.
  Strider(const Strider& other);
  ~Strider() = default;

  /// Copies the source's values into this Strider's own vectors and returns a copy of the result
  /// (a copy that shares this Strider's vectors).
  Strider operator=(const Strider& other);

  /// Moves to the next element; past the last one isEnd() becomes true and stays true.
  ///
  /// Within a run the step only stores subscript 0: a loop that reads the elements through a
  /// char pointer could read any object, so every field the step wrote would have to be stored
  /// again before each element's load. The index is derived from subscript 0 instead. The test
  /// is against a limit that no step changes, the first test of isEnd() too, so that the compiler
  /// can tell isEnd() is false after this step and leave it out of the loop.
  void operator++() {
    int* const sub0 = sub0_;
    const int next = *sub0 + 1;
    if (next < static_cast<int>(limit0_)) {
      *sub0 = next;
      return;
    }
    StepForward();
  }

  /// Elements left in the current run along dimension 0, the current one included.
  int GetRunLength() const { return end_[0] - sub_[0]; }

  /// Moves to the first element of the next run, as GetRunLength() calls of operator++ would.
  void NextRun() {
    std::int64_t index = CurrentIndex();
    int* const sub = sub_;
    const int last = end_[0] - 1;
    index += last - sub[0] + 1;
    sub[0] = last + 1;
    if (index <= endIndex) index = WrapForward(index);
    Settle(index);
  }

  /// Moves to the previous element; before the first one isStart() becomes true.
  void operator--() {
    std::int64_t index = CurrentIndex() - 1;
    int* const sub = sub_;
    const int previous = sub[0] - 1;
    sub[0] = previous;
    if (previous < start_[0]) index = WrapBackward(index);
    Settle(index);
  }

  void GotoStart() {
    for (int d = 0; d < dimsNum; ++d) sub_[d] = start_[d];
    Settle(startIndex);
    if (IndexWhole()) ResumeFastStep();
  }

  void GotoEnd() {
    for (int d = 0; d < dimsNum; ++d) sub_[d] = end_[d] - 1;
    Settle(endIndex);
    if (IndexWhole()) ResumeFastStep();
  }

  /// True only after stepping back past the first element.
  bool isStart() const { return CurrentIndex() < startIndex; }
  /// True only after stepping past the last element. One test, the one a step within a run has
  /// just passed: after such a step the compiler knows it is false.
  bool isEnd() const { return *sub0_ >= static_cast<int>(limit0_); }

  /// The subscripts of the current position (the vector itself, not a copy).
  const CSafeVector<int>& GetIndex() const { return subscripts; }
  int GetDim() const { return dimsNum; }
  /// Subscript i of the current position; "index is out of range" unless 0 <= i < GetDim().
  int GetSubIndex(int i) { return subscripts[i]; }

  int GetCurrentIndex() const { return static_cast<int>(CurrentIndex()); }
  int GetStartIndex() const { return static_cast<int>(startIndex); }
  int GetEndIndex() const { return static_cast<int>(endIndex); }

private:
  void Init(const CVector2<int>& start, const CVector2<int>& end, const CVector2<int>& sizes,
            const CVector2<int>& steps);
  void CacheData();

  std::int64_t CurrentIndex() const { return base_ + *sub0_; }

  // The index is kept whole (in base_ + heldSub0_) rather than derived from subscript 0: the
  // subscripts are shared with a copy, or subscript 0 and the limit do not tell the end in the
  // current run (a box whose end index comes before its last run's end, as steps of other signs
  // can make).
  bool IndexWhole() const { return sub0_ != sub_; }
  void KeepIndexWhole(std::int64_t index) const {
    sub0_ = &heldSub0_;
    Settle(index);
  }
  // The limit of subscript 0: end subscript 0, kept one inside int at both ends so that the held
  // subscript 0 below can be one more or one less.
  void SetLimit() const {
    const std::int64_t end0 = end_[0];
    const std::int64_t top = std::numeric_limits<int>::max() - 1;
    const std::int64_t bottom = std::numeric_limits<int>::min() + 1;
    limit0_ = end0 > top ? top : end0 < bottom ? bottom : end0;
  }

  // The index stops following the shared subscript 0. The copy constructor does this to both
  // Striders, so that advancing one leaves the other's index where it was.
  void Share() const;
  // The way back to the fast step, for a Strider that holds its subscripts alone again (its
  // copies are gone); GotoStart() and GotoEnd() check for it, not the steps: a call a step could
  // make (unless marked as rarely taken) made the compiler keep a float sum in an integer register.
  void ResumeFastStep() const;
  void Unshare() const;
  // Settle() for a run whose index must be kept whole. Not inlined and marked as rarely taken:
  // with no store to sub0_ in a walk's loop, the compiler keeps sub0_ in a register there. Its
  // body stays in sight (a call to the library's copy made a float sum live in memory).
  NDARRAY_STRIDER_COLD void KeepRunWhole(std::int64_t index) const { KeepIndexWhole(index); }

  // The general path of operator++, inline (its one call, KeepRunWhole, is marked as rarely taken)
  // so that a walk keeps its state in registers: the step of the index and subscript 0, the wrap,
  // and the new run's base.
  void StepForward() {
    std::int64_t index = CurrentIndex() + 1;
    int* const sub = sub_;
    const int next = sub[0] + 1;
    sub[0] = next;
    if (next >= end_[0] && index <= endIndex) index = WrapForward(index);
    Settle(index);
  }

  // Moves on from a position whose subscript 0 has just reached its end and whose index is at
  // most the end index: each dimension that reaches its end goes back to its start and the next
  // one moves on; past the last element the dimension is left at its end. Subscript 0 is stored
  // last, so that the compiler knows its value afterwards. Every index below is < N, and all
  // cached vectors hold N entries, so the raw accesses stay in range. Returns the new index.
  std::int64_t WrapForward(std::int64_t index) {
    int* const sub = sub_;
    const int first = start_[0];
    for (int d = 1; d < dimsNum; ++d) {
      index += carry_[d];
      if (++sub[d] < end_[d] || index > endIndex) break;
      sub[d] = start_[d];
    }
    sub[0] = first;
    return index;
  }

  // The wrap part of operator--: subscript 0 has just gone below its start.
  std::int64_t WrapBackward(std::int64_t index) {
    int d = 0;
    for (;;) {
      sub_[d] = end_[d] - 1;
      if (++d == dimsNum) return index;
      index -= carry_[d];
      if (--sub_[d] >= start_[d]) return index;
    }
  }

  // Makes the given index the current one, the subscripts being already in place. Normally base_
  // becomes the index of subscript 0 = 0 in the current run. That holds only while subscript 0
  // below the limit means an index at most the end index, now and after every step within the
  // run (subscript 0 reaching limit0_ - 1), and subscript 0 at or above it an index past the end:
  // otherwise the index is kept whole, with heldSub0_ just below the limit, or at it past the end.
  // limit0_ stays as it is, so that a walk's loop keeps it in a register.
  void Settle(std::int64_t index) const {
    const bool ended = index > endIndex;
    const int limit = static_cast<int>(limit0_);
    if (!IndexWhole()) {
      const int sub0 = sub_[0];
      const std::int64_t base = index - sub0;
      if (sub0 < limit ? base + limit - 1 <= endIndex : ended) {
        base_ = base;
        return;
      }
      KeepRunWhole(index);
      return;
    }
    heldSub0_ = ended ? limit : limit - 1;
    base_ = index - heldSub0_;
  }

  // The indices are kept 64 bits wide, in a type that an int store cannot alias: the steps store
  // the subscripts, ints in heap storage the compiler cannot tell apart from this object, and with
  // int fields every such store made it load them again. Their values always fit an int (Init
  // refuses a box whose indices do not), and the getters return them as int.
  //
  // The current index is base_ + *sub0_. Normally sub0_ points at subscript 0 and base_ is the
  // index of subscript 0 = 0 in the current run; a step within the run, while subscript 0 + 1 <
  // limit0_, stores subscript 0 and nothing else, and isEnd() is subscript 0 >= limit0_. limit0_
  // is end subscript 0 (an int kept in a field an int store cannot alias), set only where the box
  // may change. While the index is kept whole, sub0_ points at heldSub0_ (see Settle()).
  int dimsNum;
  mutable int heldSub0_;
  std::int64_t startIndex;
  std::int64_t endIndex;
  mutable std::int64_t base_;
  mutable std::int64_t limit0_;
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
  mutable int* sub0_;
};

#endif
