#ifndef NDARRAY_STRIDER_H
#define NDARRAY_STRIDER_H

#include <cstdint>
#include <limits>

#include <ndarray/CVector2.h>
#include <ndarray/ndarray_export.h>

class ArrayN;

// A member that a walk calls only in rare cases: its call costs the walk's loop nothing.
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
///       sum += origin[s.GetCurrentIndex()];           // s.GetIndex()[d] is subscript d
///     for (Strider s = array.GetStrider(); !s.isEnd(); s.NextRun())      // a run at a time
///       for (int i = 0, n = s.GetRunLength(); i < n; ++i) sum += origin[s.GetCurrentIndex() + i];
///
/// Cost: construction allocates six small vectors once; a step within a run is an increment and
/// a compare, a step that wraps one addition per dimension, and a walk never allocates or
/// multiplies (docs/performance.md tells what keeps a walk at the speed of a hand-written loop).
class NDARRAY_API Strider {
public:
  /// Walks subscripts start[d] .. end[d] - 1 with the given steps; sizes are kept, never read.
  /// A box with an extent of 0 is an empty walk: isEnd(), and after GotoEnd() isStart(), at once.
  /// "Illegal input value" for a negative extent, or where the start or end index, one before or
  /// one past them, or a carry leaves int.
  Strider(const CVector2<int>& start, const CVector2<int>& end, const CVector2<int>& sizes,
          const CVector2<int>& steps)
      : Strider(Init(start, end, sizes, steps)) {}
  /// Walks from start to the end of an array of the given sizes, with column-major steps.
  Strider(const CVector2<int>& start, const CVector2<int>& sizes)
      : Strider(BuildColumnMajor(start, sizes)) {}
  /// Shares the source's six vectors: advancing either moves the subscripts both report, each
  /// keeps its own index. Both take the general step, element by element, until one that holds
  /// its vectors alone again goes to GotoStart() or GotoEnd().
  Strider(const Strider& other);
  ~Strider() { Release(vectors_); }

  /// Copies the source's values into this Strider's own vectors (never sharing the source's) and
  /// returns a copy of the result, which shares this Strider's vectors.
  Strider operator=(const Strider& other);

  /// Moves to the next element; past the last one isEnd() becomes true and stays true.
  void operator++() {
    const std::int64_t next = walk_.cur + 1;
    // The test isEnd() makes: after a step within the run the compiler knows isEnd() is false.
    if (NDARRAY_STRIDER_LIKELY(next < walk_.lim)) {
      walk_.cur = next;
      const int sub0 = walk_.sub0 + 1;
      walk_.sub0 = sub0;
      box_.sub[0] = sub0;
      return;
    }
    StepForward();
  }

  /// Elements left in the current run along dimension 0, the current one included.
  int GetRunLength() const { return box_.end[0] - box_.sub[0]; }

  /// Moves to the first element of the next run, as GetRunLength() calls of operator++ would.
  void NextRun() {
    if (!walk_.whole) {
      const std::int64_t next = walk_.cur - walk_.sub0 + box_.runStep;
      // One unsigned compare: the next base is one whose run lies inside the box and int range.
      if (static_cast<std::uint64_t>(next - box_.firstRunBase) < box_.runBaseCount) {
        int* const sub = box_.sub;
        const int next1 = sub[1] + 1;
        if (next1 < box_.end[1]) {
          const int first = box_.start[0];
          sub[1] = next1;
          sub[0] = first;
          walk_.sub0 = first;
          walk_.cur = next + first;
          walk_.lim = next + box_.end[0];
          return;
        }
      }
    }
    NextRunGeneral();
  }

  /// Moves to the previous element; before the first one isStart() becomes true.
  void operator--() {
    std::int64_t index = CurrentIndex() - 1;
    int* const sub = box_.sub;
    const int previous = sub[0] - 1;
    sub[0] = previous;
    if (previous < box_.start[0]) index = WrapBackward(index);
    Settle(index);
  }

  /// Moves to the first element of the region.
  void GotoStart() {
    for (int d = 0; d < box_.dims; ++d) box_.sub[d] = box_.start[d];
    if (walk_.shared) ResumeFastStep();
    Settle(box_.startIndex);
  }

  /// Moves to the last element of the region.
  void GotoEnd() {
    for (int d = 0; d < box_.dims; ++d) box_.sub[d] = box_.end[d] - 1;
    if (walk_.shared) ResumeFastStep();
    Settle(box_.endIndex);
  }

  /// True only after stepping back past the first element.
  bool isStart() const { return CurrentIndex() < box_.startIndex; }
  /// True only after stepping past the last element.
  bool isEnd() const { return walk_.cur >= walk_.lim; }

  /// The subscripts of the current position (the vector itself, not a copy). Writing one does
  /// not move the Strider: within a run the next step stores its own count of subscript 0.
  const CSafeVector<int>& GetIndex() const { return vectors_->subscripts; }
  /// Number of dimensions walked.
  int GetDim() const { return box_.dims; }
  /// Subscript i of the current position; "index is out of range" unless 0 <= i < GetDim().
  int GetSubIndex(int i) { return vectors_->subscripts[i]; }

  /// The linear index of the current position, counted from the array's origin.
  int GetCurrentIndex() const {
    // walk_.cur is always of int range; saying so spares a sign extension per element.
    NDARRAY_STRIDER_ASSUME(walk_.cur >= std::numeric_limits<int>::min() &&
                           walk_.cur <= std::numeric_limits<int>::max());
    return static_cast<int>(walk_.cur);
  }
  /// The linear index of the region's first element.
  int GetStartIndex() const { return static_cast<int>(box_.startIndex); }
  /// The linear index of the region's last element.
  int GetEndIndex() const { return static_cast<int>(box_.endIndex); }

private:
  friend class ArrayN;

  // The six vectors, in a heap block of their own, so that no pointer into the Strider escapes.
  struct Vectors {
    CSafeVector<int> subscripts;
    CSafeVector<int> steps;
    CSafeVector<int> carrySteps;
    CSafeVector<int> startSubs;
    CSafeVector<int> endSubs;
    CSafeVector<int> dimSizes;
  };

  // What the library builds for a new Strider, returned by value so that the Strider itself is
  // built inline, in the caller.
  struct Built {
    Vectors* vectors;
    std::int64_t startIndex;
    std::int64_t endIndex;
    int dimsNum;
  };

  // What the steps read: the box, fixed by construction and assignment.
  struct Box {
    int* sub;                   // the subscripts, in storage shared with copies
    const int* start;           // first subscript of each dimension
    const int* end;             // one past the last subscript of each dimension
    const int* carry;           // index change as dimension d moves on and d - 1 wraps
    std::int64_t startIndex;    // index of the first element
    std::int64_t endIndex;      // index of the last element (below startIndex when empty)
    int dims;                   // number of dimensions
    std::int64_t runStep;       // NextRun: from a run's base to the next one's along dimension 1
    std::int64_t firstRunBase;  // NextRun: the lowest base of its common case
    std::uint64_t runBaseCount; // NextRun: bases of its common case from firstRunBase (0: none)
  };

  // Where the walk is: everything a step changes besides the subscripts.
  struct Walk {
    std::int64_t cur;   // the index, of int range; while whole, its low 32 bits
    std::int64_t lim;   // the first index a step within the run does not reach
    std::int64_t held;  // while whole, the index in 64 bits
    int sub0;           // subscript 0, as the step within a run counts it
    bool whole;         // the index is held whole: every step is the general one
    bool shared;        // the subscripts may be shared with a copy: the general step only

    std::int64_t Index() const { return whole ? held : cur; }

    // Makes index the current one, the subscripts being in place: the step within a run takes
    // over up to the end of the run or the box, or, where it cannot (past the end, shared
    // subscripts, an index below int, subscript 0 at its end), the index is held whole and lim
    // is cur + 1 (cur past the end), so that every step is the general one.
    void Settle(std::int64_t index, const Box& box) {
      const bool ended = index > box.endIndex;
      if (!ended && !shared && index >= std::numeric_limits<int>::min()) {
        const int first = box.sub[0];
        const std::int64_t runEnd = index - first + box.end[0];
        const std::int64_t limit = runEnd < box.endIndex + 1 ? runEnd : box.endIndex + 1;
        if (limit > index) {
          whole = false;
          cur = index;
          lim = limit;
          sub0 = first;
          return;
        }
      }
      whole = true;
      held = index;
      cur = static_cast<int>(static_cast<std::uint32_t>(index));
      lim = ended ? cur : cur + 1;
    }

    // The general step only, from here on: the subscripts are shared with a copy.
    void Share(const Box& box) {
      shared = true;
      Settle(Index(), box);
    }
  };

  static Built BuildColumnMajor(const CVector2<int>& start, const CVector2<int>& sizes);
  static Built BuildForRoi(const ArrayN& array);
  // Fills fresh vectors for the box, or throws with none left behind.
  static Built Init(const CVector2<int>& start, const CVector2<int>& end,
                    const CVector2<int>& sizes, const CVector2<int>& steps);
  // Frees the vectors' block (each vector lets go of its storage); null is allowed.
  static void Release(Vectors* vectors) noexcept;

  explicit Strider(const Built& built)
      : vectors_(built.vectors),
        box_{nullptr, nullptr, nullptr, nullptr, built.startIndex, built.endIndex, built.dimsNum,
             0, 0, 0},
        walk_{0, 0, 0, 0, true, false} {
    CacheData();
    SetRunStep();
    Settle(box_.startIndex);
  }

  void CacheData() {
    box_.sub = vectors_->subscripts.GetData();
    box_.start = vectors_->startSubs.GetData();
    box_.end = vectors_->endSubs.GetData();
    box_.carry = vectors_->carrySteps.GetData();
  }

  // NextRun's common case: a run followed by the next along dimension 1, ending inside the box.
  // It needs a step of at least end subscript 0 (as in any ROI of an array with positive steps),
  // so that a new base in range also means the current run was not the box's last; anything
  // else (one dimension, an empty run, a smaller step) goes the general way.
  void SetRunStep() {
    const std::int64_t end0 = box_.end[0];
    const std::int64_t start0 = box_.start[0];
    const std::int64_t first = std::int64_t{std::numeric_limits<int>::min()} - start0;
    const std::int64_t last = box_.endIndex - end0 + 1;
    const bool common = box_.dims > 1 && start0 < end0 && end0 > 0 &&
                        end0 - start0 + box_.carry[1] >= end0 && first <= last;
    box_.runStep = common ? end0 - start0 + box_.carry[1] : 0;
    box_.firstRunBase = common ? first : 0;
    box_.runBaseCount = common ? static_cast<std::uint64_t>(last - first) + 1 : 0;
  }

  // Back to the fast step for a Strider whose copies are gone; the box may have changed
  // meanwhile (an assignment to a sharer writes into the shared vectors).
  void ResumeFastStep() {
    if (vectors_->subscripts.GetReferenceNum() != 1) return;
    walk_.shared = false;
    SetRunStep();
  }

  void Settle(std::int64_t index) { walk_.Settle(index, box_); }
  std::int64_t CurrentIndex() const { return walk_.Index(); }

  // The general step: subscript 0 moves on and, where it reaches its end while the index is not
  // yet past the end index, the run wraps.
  void StepForward() {
    std::int64_t index = CurrentIndex() + 1;
    int* const sub = box_.sub;
    const int next = sub[0] + 1;
    sub[0] = next;
    if (next >= box_.end[0] && index <= box_.endIndex) index = WrapForward(index);
    Settle(index);
  }

  // Subscript 0 has just reached its end, the index is at most the end index: each dimension
  // that reaches its end goes back to its start and the next moves on; past the last element
  // the dimension stays at its end. Returns the new index.
  std::int64_t WrapForward(std::int64_t index) {
    int* const sub = box_.sub;
    const int first = box_.start[0];
    for (int d = 1; d < box_.dims; ++d) {
      index += box_.carry[d];
      if (++sub[d] < box_.end[d] || index > box_.endIndex) break;
      sub[d] = box_.start[d];
    }
    sub[0] = first;
    return index;
  }

  // Subscript 0 has just gone below its start.
  std::int64_t WrapBackward(std::int64_t index) {
    int d = 0;
    for (;;) {
      box_.sub[d] = box_.end[d] - 1;
      if (++d == box_.dims) return index;
      index -= box_.carry[d];
      if (--box_.sub[d] >= box_.start[d]) return index;
    }
  }

  // NextRun() in every other case, out of the run walk's loop.
  NDARRAY_STRIDER_COLD void NextRunGeneral() {
    std::int64_t index = CurrentIndex();
    int* const sub = box_.sub;
    const int last = box_.end[0] - 1;
    index += last - sub[0] + 1;
    sub[0] = last + 1;
    if (index <= box_.endIndex) index = WrapForward(index);
    Settle(index);
  }

  Vectors* vectors_;  // the vectors' block, one per Strider (the vectors' storage is shared)
  Box box_;
  mutable Walk walk_;  // a copy turns its source, const as it is, to the general step
};

#endif
