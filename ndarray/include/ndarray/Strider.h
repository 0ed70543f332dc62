#ifndef NDARRAY_STRIDER_H
#define NDARRAY_STRIDER_H

#include <cstdint>
#include <limits>

#include <ndarray/ArrayN.h>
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
#if defined(__GNUC__)
#define NDARRAY_STRIDER_LIKELY(x) __builtin_expect(!!(x), 1)
#define NDARRAY_STRIDER_ASSUME(x) \
  do {                             \
    if (!(x)) __builtin_unreachable(); \
  } while (0)
#elif defined(_MSC_VER)
#define NDARRAY_STRIDER_LIKELY(x) (x)
#define NDARRAY_STRIDER_ASSUME(x) __assume(x)
#else
#define NDARRAY_STRIDER_LIKELY(x) (x)
#define NDARRAY_STRIDER_ASSUME(x) ((void)0)
#endif

/// Iterator over an N-dimensional box of subscripts, normally an array's ROI, in column-major
/// order (subscript 0 fastest). At every position it holds the subscripts and the linear index
/// (sum of subscript x step), counted from the element whose subscripts are all 0.
///
///     for (Strider s = array.GetStrider(); !s.isEnd(); ++s)
///       sum += origin[s.GetCurrentIndex()];       // s.GetIndex()[d] is subscript d
///
/// Cost model: construction allocates six small vectors (and the block that holds them) and
/// works out the carry steps once; so does a copy, for its block. Within a run a step is one
/// increment and compare of the index and one increment and store of subscript 0, and isEnd() is
/// the same compare; at the end of a run, one addition per dimension that wraps. Walking never
/// allocates or multiplies, and a step calls nothing.
///
/// Registers: a Strider built by GetStrider() or a constructor and walked where it is declared
/// lives in the caller's registers. The vectors sit in a block of their own on the heap, and the
/// construction, the steps and the destruction are inline and hand nothing the Strider's address:
/// a Strider whose address reached another function would have to be kept in memory, since any
/// element read through a char pointer might then read it.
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
/// way to move a Strider: within a run the next step stores its own count of subscript 0.
///
/// A box with an extent of 0 in any dimension is an empty walk: isEnd() and, after GotoEnd(),
/// isStart() are true at once.
class NDARRAY_API Strider {
public:
  /// Walks subscripts start[d] .. end[d] - 1 with the given steps; sizes are kept, never read.
  Strider(const CVector2<int>& start, const CVector2<int>& end, const CVector2<int>& sizes,
          const CVector2<int>& steps)
      : Strider(Init(start, end, sizes, steps)) {}
  /// Walks from start to the end of an array of the given sizes, with column-major steps.
  Strider(const CVector2<int>& start, const CVector2<int>& sizes)
      : Strider(BuildColumnMajor(start, sizes)) {}
  /// Shares the source's six vectors. From then on both take the general step until that
  /// Strider is again the only holder of its subscripts and goes to its start or end.
  Strider(const Strider& other);
  ~Strider() { Release(vectors_); }

  /// Copies the source's values into this Strider's own vectors and returns a copy of the result
  /// (a copy that shares this Strider's vectors).
  Strider operator=(const Strider& other);

  /// Moves to the next element; past the last one isEnd() becomes true and stays true.
  ///
  /// Within a run the step is the increment of the index and its test against the run's limit
  /// (the test isEnd() makes too, so that the compiler can tell isEnd() is false after the step
  /// and leave it out of the loop), and the increment and store of the Strider's own copy of
  /// subscript 0. The step at the end of a run is inline too and calls nothing: a call would let
  /// the compiler assume that it changes the fields, and load them again at every element.
  void operator++() {
    const std::int64_t next = cur_ + 1;
    if (NDARRAY_STRIDER_LIKELY(next < lim_)) {
      cur_ = next;
      const int sub0 = pos0_ + 1;
      pos0_ = sub0;
      sub_[0] = sub0;
      return;
    }
    StepForward();
  }

  /// Elements left in the current run along dimension 0, the current one included.
  int GetRunLength() const { return end_[0] - sub_[0]; }

  /// Moves to the first element of the next run, as GetRunLength() calls of operator++ would.
  ///
  /// The common case, a run followed by the next run along dimension 1 that ends inside the box,
  /// is one test of the new run's base against limits worked out with the box, one of subscript
  /// 1, and the stores of the new position.
  void NextRun() {
    if (!whole_) {
      const std::int64_t next = cur_ - pos0_ + runStep_;
      if (static_cast<std::uint64_t>(next - firstRunBase_) < runBaseCount_) {
        int* const sub = sub_;
        const int next1 = sub[1] + 1;
        if (next1 < end_[1]) {
          const int first = start_[0];
          sub[1] = next1;
          sub[0] = first;
          pos0_ = first;
          cur_ = next + first;
          lim_ = next + end_[0];
          return;
        }
      }
    }
    NextRunGeneral();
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
    if (shared_) ResumeFastStep();
    Settle(startIndex);
  }

  void GotoEnd() {
    for (int d = 0; d < dimsNum; ++d) sub_[d] = end_[d] - 1;
    if (shared_) ResumeFastStep();
    Settle(endIndex);
  }

  /// True only after stepping back past the first element.
  bool isStart() const { return CurrentIndex() < startIndex; }
  /// True only after stepping past the last element. The test of a step within a run: after
  /// such a step the compiler knows it is false.
  bool isEnd() const { return cur_ >= lim_; }

  /// The subscripts of the current position (the vector itself, not a copy).
  const CSafeVector<int>& GetIndex() const { return vectors_->subscripts; }
  int GetDim() const { return dimsNum; }
  /// Subscript i of the current position; "index is out of range" unless 0 <= i < GetDim().
  int GetSubIndex(int i) { return vectors_->subscripts[i]; }

  /// The index as an int; cur_ always holds a value of int range, and saying so lets the compiler
  /// use it as a 64-bit offset as it is, with no sign extension per element.
  int GetCurrentIndex() const {
    NDARRAY_STRIDER_ASSUME(cur_ >= std::numeric_limits<int>::min() &&
                           cur_ <= std::numeric_limits<int>::max());
    return static_cast<int>(cur_);
  }
  int GetStartIndex() const { return static_cast<int>(startIndex); }
  int GetEndIndex() const { return static_cast<int>(endIndex); }

private:
  friend class ArrayN;

  // The six vectors, in a block of their own (see Registers above).
  struct Vectors {
    CSafeVector<int> subscripts;
    CSafeVector<int> steps;
    CSafeVector<int> carrySteps;
    CSafeVector<int> startSubs;
    CSafeVector<int> endSubs;
    CSafeVector<int> dimSizes;
  };

  // What the library builds for a new Strider: its vectors, filled, and its numbers. A plain
  // record, returned by value, so that the caller's Strider is built inline from it.
  struct Built {
    Vectors* vectors;
    std::int64_t startIndex;
    std::int64_t endIndex;
    int dimsNum;
  };

  static Built BuildColumnMajor(const CVector2<int>& start, const CVector2<int>& sizes);
  static Built BuildForRoi(const ArrayN& array);
  // Fills fresh vectors for the box, or throws with none left behind.
  static Built Init(const CVector2<int>& start, const CVector2<int>& end,
                    const CVector2<int>& sizes, const CVector2<int>& steps);
  // Frees the vectors' block (each vector lets go of its storage); null is allowed.
  static void Release(Vectors* vectors) noexcept;

  explicit Strider(const Built& built)
      : dimsNum(built.dimsNum), shared_(false), startIndex(built.startIndex),
        endIndex(built.endIndex), heldIndex_(0), runStep_(0), firstRunBase_(0), runBaseCount_(0),
        cur_(0), lim_(0),
        pos0_(0), whole_(true), vectors_(built.vectors) {
    CacheData();
    SetRunStep();
    Settle(startIndex);
  }

  void CacheData() {
    sub_ = vectors_->subscripts.GetData();
    start_ = vectors_->startSubs.GetData();
    end_ = vectors_->endSubs.GetData();
    carry_ = vectors_->carrySteps.GetData();
  }

  // Works out the values of NextRun()'s common case: the step of the base from one run to the
  // next along dimension 1, and the range of bases whose run ends inside the box and starts at an
  // index of int range (runBaseCount_ bases from firstRunBase_, tested with one unsigned
  // comparison). Where the step is at least end subscript 0 (as in any ROI of an array
  // with positive steps), a new base within that range also means the current run did not end
  // the box: the index past the run, base + end subscript 0, is at most the new base, so below
  // the end index. Elsewhere the case is left to the general path (an empty range): a 1-D box, an
  // empty run, a smaller step.
  void SetRunStep() const {
    const std::int64_t end0 = end_[0];
    const std::int64_t start0 = start_[0];
    const std::int64_t first = std::int64_t{std::numeric_limits<int>::min()} - start0;
    const std::int64_t last = endIndex - end0 + 1;
    const bool common = dimsNum > 1 && start0 < end0 && end0 > 0 &&
                        end0 - start0 + carry_[1] >= end0 && first <= last;
    runStep_ = common ? end0 - start0 + carry_[1] : 0;
    firstRunBase_ = common ? first : 0;
    runBaseCount_ = common ? static_cast<std::uint64_t>(last - first) + 1 : 0;
  }

  // The copy constructor makes both Striders take the general step, so that advancing one leaves
  // the other's index where it was and every step of either follows the shared subscripts.
  void Share() const {
    shared_ = true;
    Settle(CurrentIndex());
  }
  // The way back to the fast step, for a Strider that holds its subscripts alone again (its
  // copies are gone); GotoStart() and GotoEnd() check for it, not the steps, which read no
  // reference count. The box may have changed meanwhile: assignment to a sharer writes into the
  // shared vectors.
  void ResumeFastStep() const {
    if (vectors_->subscripts.GetReferenceNum() != 1) return;
    shared_ = false;
    SetRunStep();
  }

  // The general step of operator++, as the step is defined: subscript 0 moves on and, where it
  // reaches its end and the index is not yet past the end index, the run wraps.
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
  // one moves on; past the last element the dimension is left at its end. Every index below is
  // < N, and all cached vectors hold N entries, so the raw accesses stay in range. Returns the
  // new index.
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

  // NextRun() in every case: shared subscripts, the run the last of the box or of its dimension
  // 1, a wrap into higher dimensions. Not inlined and marked as rarely taken, so that a run
  // walk's loop holds only the common case.
  NDARRAY_STRIDER_COLD void NextRunGeneral() {
    std::int64_t index = CurrentIndex();
    int* const sub = sub_;
    const int last = end_[0] - 1;
    index += last - sub[0] + 1;
    sub[0] = last + 1;
    if (index <= endIndex) index = WrapForward(index);
    Settle(index);
  }

  // The index in 64 bits, as the general paths work it out.
  std::int64_t CurrentIndex() const { return whole_ ? heldIndex_ : cur_; }

  // Makes the given index the current one, the subscripts being already in place. Normally cur_
  // holds it, pos0_ holds subscript 0, and lim_ is the first index that a step within the run
  // does not reach: the end of the run, or of the box where the end index comes first.
  // Otherwise (past the end index, shared subscripts, an index below int, subscript 0 not below
  // its end) the index is kept whole, in heldIndex_: cur_ is the index as GetCurrentIndex()
  // returns it and lim_ is cur_ + 1, or cur_ itself past the end, so that every step is the
  // general one and isEnd() still tells the end.
  void Settle(std::int64_t index) const {
    const bool ended = index > endIndex;
    if (!ended && !shared_ && index >= std::numeric_limits<int>::min()) {
      const int sub0 = sub_[0];
      const std::int64_t runEnd = index - sub0 + end_[0];
      const std::int64_t limit = runEnd < endIndex + 1 ? runEnd : endIndex + 1;
      if (limit > index) {
        whole_ = false;
        cur_ = index;
        lim_ = limit;
        pos0_ = sub0;
        return;
      }
    }
    whole_ = true;
    heldIndex_ = index;
    cur_ = static_cast<int>(static_cast<std::uint32_t>(index));
    lim_ = ended ? cur_ : cur_ + 1;
  }

  // The state of a walk. While the Strider is declared in the function that walks it, the
  // compiler keeps these fields in registers (see Registers above). cur_ is the index, within
  // int range; pos0_ is the Strider's own copy of subscript 0 while the index is not kept whole
  // (whole_, held in heldIndex_); shared_ is set while the subscripts may be shared with a copy.
  // The general paths work in 64 bits; Init refuses a box whose indices do not fit an int.
  int dimsNum;
  mutable bool shared_;
  std::int64_t startIndex;
  std::int64_t endIndex;
  mutable std::int64_t heldIndex_;
  mutable std::int64_t runStep_;
  mutable std::int64_t firstRunBase_;
  mutable std::uint64_t runBaseCount_;
  mutable std::int64_t cur_;
  mutable std::int64_t lim_;
  mutable int pos0_;
  mutable bool whole_;
  Vectors* vectors_;

  // Element pointers of subscripts, startSubs, endSubs and carrySteps for the walk. They point
  // into storage the vectors hold (shared by copies), so they live as long as the vectors.
  int* sub_;
  int* start_;
  int* end_;
  int* carry_;
};

inline Strider ArrayN::GetStrider() const { return Strider(Strider::BuildForRoi(*this)); }

#endif
