/*
 * Walks a box of subscripts, start to end - 1 in each dimension with dimension 0 fastest, and
 * keeps a linear index in step with them. Both constructors go through Init, which checks the
 * ranges in 64 bits and precomputes a carry for each dimension above 0. The moves change subscript
 * 0 and the index directly, and call a wrap function only when that subscript leaves its range.
 */
#ifndef NDARRAY_TEST_REFERENCESTRIDER_H
#define NDARRAY_TEST_REFERENCESTRIDER_H

// A frozen copy of the Strider whose current index is a field of its own, updated by every step.
// Strider now derives its index from subscript 0 while it is the sole holder of its subscripts;
// StriderEquivalence_test drives both with the same operations and compares what they report.
// Keep this copy as it is: it is the reference, not a second implementation to maintain.

#include <cstdint>
#include <limits>

#include <ndarray/CVector2.h>
#include <ndarray/Exception.h>

namespace ndarray_test {

class ReferenceStrider {
public:
  ReferenceStrider(const CVector2<int>& start, const CVector2<int>& end,
                   const CVector2<int>& sizes, const CVector2<int>& stepsIn)
      : dimsNum(0), currentIndex(0), startIndex(0), endIndex(-1),
        sub_(nullptr), start_(nullptr), end_(nullptr), carry_(nullptr) {
    Init(start, end, sizes, stepsIn);
  }

  // Covers start up to the end of an array of these sizes with column-major steps: sizes {4, 3, 2}
  // give steps 1, 4 and 12.
  ReferenceStrider(const CVector2<int>& start, const CVector2<int>& sizes)
      : dimsNum(0), currentIndex(0), startIndex(0), endIndex(-1),
        sub_(nullptr), start_(nullptr), end_(nullptr), carry_(nullptr) {
    Exception::Verify(start.GetSize() == sizes.GetSize(), "sizes mismatch", __FILE__, __LINE__, 0);
    const int n = start.GetSize();
    Exception::Verify(n > 0, "index is out of range", __FILE__, __LINE__, 0);
    CVector2<int> columnSteps(n);
    std::int64_t step = 1;
    for (int d = 0; d < n; ++d) {
      Exception::Verify(FitsInt(step), "Illegal input value", __FILE__, __LINE__, 0);
      columnSteps[d] = static_cast<int>(step);
      step *= sizes[d];
    }
    Init(start, sizes, sizes, columnSteps);
  }

  // Copies the cached pointers as they stand, so they fit the new object only while its vectors
  // share storage with the source's.
  ReferenceStrider(const ReferenceStrider& other) = default;
  ~ReferenceStrider() = default;

  ReferenceStrider operator=(const ReferenceStrider& other) {
    if (&other != this) {
      try {
        subscripts.CopyFrom(other.subscripts);
        startSubs.CopyFrom(other.startSubs);
        endSubs.CopyFrom(other.endSubs);
        steps.CopyFrom(other.steps);
        carrySteps.CopyFrom(other.carrySteps);
        dimSizes.CopyFrom(other.dimSizes);
      } catch (...) {
        // Some vectors may already have new storage when a later copy throws, so the pointers are
        // refreshed before the exception goes on.
        CacheData();
        throw;
      }
      dimsNum = other.dimsNum;
      currentIndex = other.currentIndex;
      startIndex = other.startIndex;
      endIndex = other.endIndex;
      CacheData();
    }
    return ReferenceStrider(*this);
  }

  void operator++() {
    int* const sub = sub_;
    const int end0 = end_[0];
    const int next = sub[0] + 1;
    ++currentIndex;
    sub[0] = next;
    if (next < end0) return;
    WrapForward();
  }

  int GetRunLength() const { return end_[0] - sub_[0]; }

  // Does in one move what ++ does over the rest of the run: from subscript 3 with end 8 the index
  // grows by 5, then the wrap follows.
  void NextRun() {
    const int last = end_[0] - 1;
    currentIndex += last - sub_[0] + 1;
    sub_[0] = last + 1;
    WrapForward();
  }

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

  // True only once the index has gone below the first element, not on it, so a backward loop still
  // visits that element; isEnd mirrors this at the other end.
  bool isStart() const { return currentIndex < startIndex; }
  bool isEnd() const { return currentIndex > endIndex; }

  const CSafeVector<int>& GetIndex() const { return subscripts; }
  int GetDim() const { return dimsNum; }
  int GetSubIndex(int i) { return subscripts[i]; }

  int GetCurrentIndex() const { return static_cast<int>(currentIndex); }
  int GetStartIndex() const { return static_cast<int>(startIndex); }
  int GetEndIndex() const { return static_cast<int>(endIndex); }

private:
  static bool FitsInt(std::int64_t v) {
    return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
  }

  // All checks come before the first member is changed, so a refusal leaves the members untouched.
  // For start {1, 1}, end {4, 3} and steps {1, 10}, first is 1 + 10 = 11, last is 11 + 2 + 10 = 23
  // and the carry into dimension 1 is 10 - 3 = 7.
  void Init(const CVector2<int>& start, const CVector2<int>& end, const CVector2<int>& sizes,
            const CVector2<int>& stepsIn) {
    Exception::Verify(start.GetSize() == end.GetSize(), "sizes mismatch", __FILE__, __LINE__, 0);
    const int n = start.GetSize();
    Exception::Verify(n > 0, "index is out of range", __FILE__, __LINE__, 0);
    Exception::Verify(stepsIn.GetSize() >= n, "index is out of range", __FILE__, __LINE__, 0);
    bool empty = false;
    std::int64_t first = 0;
    std::int64_t last = 0;
    for (int d = 0; d < n; ++d) {
      const std::int64_t extent = std::int64_t{end[d]} - start[d];
      Exception::Verify(extent >= 0, "Illegal input value", __FILE__, __LINE__, 0);
      empty = empty || extent == 0;
      first += d == 0 ? std::int64_t{start[0]} : std::int64_t{start[d]} * stepsIn[d];
      last += (extent - 1) * stepsIn[d];
      // Checked in each round so that the running sums stay within int and the next 64-bit product
      // can be added without overflow.
      Exception::Verify(FitsInt(first) && FitsInt(last), "Illegal input value", __FILE__, __LINE__,
                        0);
      if (d > 0) {
        const std::int64_t carry =
            stepsIn[d] + (std::int64_t{start[d - 1]} - end[d - 1]) * stepsIn[d - 1];
        Exception::Verify(FitsInt(carry), "Illegal input value", __FILE__, __LINE__, 0);
      }
    }
    last += first;
    // An empty box must end before it starts, or isEnd would be false at once. Extents 0 and 2
    // with steps 1 and 10 add -1 + 10 = 9, so last is pulled back to first - 1.
    if (empty && last >= first) last = first - 1;
    // The neighbours of both ends are checked too, since a walk steps one past either end.
    Exception::Verify(FitsInt(last) && FitsInt(last + 1) && FitsInt(first - 1),
                      "Illegal input value", __FILE__, __LINE__, 0);

    subscripts.CopyFrom(start);
    startSubs.CopyFrom(start);
    endSubs.CopyFrom(end);
    carrySteps.Resize(n);
    dimSizes.CopyFrom(sizes);
    steps.CopyFrom(stepsIn);
    for (int d = 1; d < n; ++d)
      carrySteps[d] = static_cast<int>(
          steps[d] + (std::int64_t{startSubs[d - 1]} - endSubs[d - 1]) * steps[d - 1]);

    dimsNum = n;
    startIndex = first;
    currentIndex = startIndex;
    endIndex = last;
    CacheData();
  }

  // Must run after anything that can replace the vectors' storage, because the moves go through
  // these pointers.
  void CacheData() {
    sub_ = subscripts.GetData();
    start_ = startSubs.GetData();
    end_ = endSubs.GetData();
    carry_ = carrySteps.GetData();
  }

  void WrapForward() {
    // Past the last element the subscripts stay put, with subscript 0 at its end, so one --
    // returns to that element.
    if (currentIndex > endIndex) return;
    int* const sub = sub_;
    const int first = start_[0];
    for (int d = 1; d < dimsNum; ++d) {
      // In Init's example, stepping on from index 13 at (3, 1) gives 14, and the carry of 7 makes
      // it 21, which is (1, 2).
      currentIndex += carry_[d];
      if (++sub[d] < end_[d] || currentIndex > endIndex) break;
      sub[d] = start_[d];
    }
    sub[0] = first;
  }

  // Undoes the forward carry: from 21 at (1, 2) the index drops to 20, then by 7 to 13 at (3, 1).
  // Stepping back from the first element leaves the subscripts at the last position, and the index
  // tells that the walk is over.
  void WrapBackward() {
    int d = 0;
    for (;;) {
      sub_[d] = end_[d] - 1;
      if (++d == dimsNum) return;
      currentIndex -= carry_[d];
      if (--sub_[d] >= start_[d]) return;
    }
  }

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
  int* sub_;
  int* start_;
  int* end_;
  int* carry_;
};

}  // namespace ndarray_test

#endif
