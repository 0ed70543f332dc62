#ifndef NDARRAY_TEST_REFERENCEWALK_H
#define NDARRAY_TEST_REFERENCEWALK_H

// The one reference for Strider, shared by the unit tests and the fuzz target (fuzz/): a box of
// subscripts with a plain odometer over it, and a walk over the box as the Strider defines it.
// Everything is worked out from the box's own numbers in 64-bit (wide where sums can grow), with
// standard containers only: nothing of the library takes part in an answer.

#include <cstdint>
#include <limits>
#include <memory>
#include <vector>

namespace reference {

// Sums of products of two ints (each exact in 64 bits) over any number of dimensions.
__extension__ typedef __int128 Wide;

inline bool FitsInt(Wide v) {
  return v >= std::numeric_limits<int>::min() && v <= std::numeric_limits<int>::max();
}

// The index as an int, as the Strider reports it: its low 32 bits.
inline int LowBits(std::int64_t index) { return static_cast<int>(static_cast<std::uint32_t>(index)); }

// Subscripts start[d] .. end[d] - 1 in each dimension, with at least one step per dimension.
// Subscript 0 counts elements (a run's elements are adjacent); steps[0], 1 in every array, enters
// only the end index and the carry into dimension 1, as the Strider takes it.
struct Box {
  std::vector<int> start, end, steps;

  int Dims() const { return static_cast<int>(start.size()); }
  std::int64_t Extent(int d) const { return std::int64_t{end[d]} - start[d]; }
  bool Empty() const {
    for (int d = 0; d < Dims(); ++d)
      if (Extent(d) <= 0) return true;
    return false;
  }
  // Elements in the box, up to 2^40.
  std::int64_t Count() const {
    std::int64_t count = 1;
    for (int d = 0; d < Dims() && count > 0; ++d) {
      const std::int64_t extent = Extent(d) > 0 ? Extent(d) : 0;
      count = extent > (std::int64_t{1} << 40) / count ? std::int64_t{1} << 40 : count * extent;
    }
    return count;
  }
  std::vector<int> Last() const {
    std::vector<int> sub(end);
    for (int& s : sub) --s;
    return sub;
  }

  // The index of a position: subscript 0, plus subscript x step in every dimension above it.
  Wide IndexOf(const std::vector<int>& sub) const {
    Wide index = sub[0];
    for (int d = 1; d < Dims(); ++d) index += std::int64_t{sub[d]} * steps[d];
    return index;
  }
  Wide StartIndex() const { return IndexOf(start); }
  // The last element lies extent - 1 steps further along every dimension than the first; an empty
  // box ends before it starts.
  Wide EndIndex() const {
    Wide last = StartIndex();
    for (int d = 0; d < Dims(); ++d) last += (Extent(d) - 1) * steps[d];
    return Empty() && last >= StartIndex() ? StartIndex() - 1 : last;
  }
  // How the index moves as dimension d moves on while dimension d - 1 goes from its end back to
  // its start.
  Wide Carry(int d) const { return Wide{steps[d]} - Extent(d - 1) * steps[d - 1]; }

  // Whether a Strider walks the box, or refuses it with "Illegal input value": no extent is
  // negative, and every number the walk works with lies within int: the start and end indices,
  // the index one before the start and one past the end, and each carry.
  bool Walkable() const {
    for (int d = 0; d < Dims(); ++d)
      if (Extent(d) < 0) return false;
    for (int d = 1; d < Dims(); ++d)
      if (!FitsInt(Carry(d))) return false;
    const Wide first = StartIndex();
    const Wide last = EndIndex();
    return FitsInt(first - 1) && FitsInt(first) && FitsInt(last) && FitsInt(last + 1);
  }

  // The plain odometer, column-major: the next (previous) position, false where it rolls over.
  bool Next(std::vector<int>& sub) const {
    for (int d = 0; d < Dims(); ++d) {
      if (++sub[d] < end[d]) return true;
      sub[d] = start[d];
    }
    return false;
  }
  bool Prev(std::vector<int>& sub) const {
    for (int d = 0; d < Dims(); ++d) {
      if (--sub[d] >= start[d]) return true;
      sub[d] = end[d] - 1;
    }
    return false;
  }

  // The box from start to the end of an array of the sizes, with column-major steps; *stepsFit
  // tells whether every step lies within int (else the Strider refuses the array).
  static Box ColumnMajor(const std::vector<int>& start, const std::vector<int>& sizes,
                         bool* stepsFit) {
    Box box{start, sizes, {}};
    std::int64_t step = 1;
    *stepsFit = true;
    for (int size : sizes) {
      *stepsFit = *stepsFit && FitsInt(step);
      box.steps.push_back(*stepsFit ? static_cast<int>(step) : 0);
      if (*stepsFit) step *= size;  // an int times an int: no overflow in 64 bits
    }
    return box;
  }
};

// A walk over a walkable box, as a Strider walks it: an index of its own, and subscripts and box
// vectors that copies share. Within the box the index is the box's IndexOf() the subscripts;
// past the end, before the start and over subscripts a copy has moved, it follows the rules of
// each move below.
class Walk {
public:
  explicit Walk(const Box& box) : vectors_(std::make_shared<Vectors>()) {
    Vectors& v = *vectors_;
    v.sub = box.start;
    v.start = box.start;
    v.end = box.end;
    v.carry.assign(box.start.size(), 0);
    for (int d = 1; d < box.Dims(); ++d) v.carry[d] = static_cast<std::int64_t>(box.Carry(d));
    startIndex_ = static_cast<std::int64_t>(box.StartIndex());
    endIndex_ = static_cast<std::int64_t>(box.EndIndex());
    index_ = startIndex_;
  }
  // A copy shares the subscripts and the box's vectors and keeps an index of its own.
  Walk(const Walk& other) = default;
  Walk& operator=(const Walk&) = delete;

  // The Strider's assignment: the source's vectors are copied into this walk's own, in place
  // where they have the same length (so that its sharers see them too), and the source's indices
  // are taken. Returns a copy that shares this walk's vectors.
  Walk Assign(const Walk& from) {
    if (&from != this) {
      if (vectors_->sub.size() == from.vectors_->sub.size())
        *vectors_ = *from.vectors_;
      else
        vectors_ = std::make_shared<Vectors>(*from.vectors_);
      index_ = from.index_;
      startIndex_ = from.startIndex_;
      endIndex_ = from.endIndex_;
    }
    return *this;
  }

  // Subscript 0 moves on, and the index by one; where subscript 0 reaches its end while the index
  // has not passed the end index, the odometer carries.
  void Next() {
    ++index_;
    if (++vectors_->sub[0] >= vectors_->end[0] && index_ <= endIndex_) Carry();
  }
  // Subscript 0 jumps to its end, and the index by as much; then the odometer carries as above.
  void NextRun() {
    Vectors& v = *vectors_;
    index_ += v.end[0] - v.sub[0];
    v.sub[0] = v.end[0];
    if (index_ <= endIndex_) Carry();
  }
  // Subscript 0 moves back, and the index by one; below its start the odometer borrows: each
  // dimension below its start goes to its last subscript and the next moves back, the index by
  // its carry, up to the last dimension.
  void Prev() {
    Vectors& v = *vectors_;
    --index_;
    if (--v.sub[0] >= v.start[0]) return;
    const int n = Dims();
    for (int d = 0;;) {
      v.sub[d] = v.end[d] - 1;
      if (++d == n) return;
      index_ -= v.carry[d];
      if (--v.sub[d] >= v.start[d]) return;
    }
  }
  void GotoStart() {
    vectors_->sub = vectors_->start;
    index_ = startIndex_;
  }
  void GotoEnd() {
    for (int d = 0; d < Dims(); ++d) vectors_->sub[d] = vectors_->end[d] - 1;
    index_ = endIndex_;
  }

  bool IsStart() const { return index_ < startIndex_; }
  bool IsEnd() const { return index_ > endIndex_; }
  int RunLength() const { return vectors_->end[0] - vectors_->sub[0]; }
  int Dims() const { return static_cast<int>(vectors_->sub.size()); }
  std::int64_t Index() const { return index_; }
  std::int64_t StartIndex() const { return startIndex_; }
  std::int64_t EndIndex() const { return endIndex_; }
  const std::vector<int>& Subscripts() const { return vectors_->sub; }
  bool SharesWith(const Walk& other) const { return vectors_ == other.vectors_; }

private:
  struct Vectors {
    std::vector<int> sub, start, end;
    std::vector<std::int64_t> carry;  // carry[d] for d >= 1
  };

  // Subscript 0 has reached its end: each dimension above moves on, the index by its carry, and
  // goes back to its start where it reaches its end, up to the first that stays below its end or
  // the index passing the end index; subscript 0 goes back to its start.
  void Carry() {
    Vectors& v = *vectors_;
    for (int d = 1; d < Dims(); ++d) {
      index_ += v.carry[d];
      if (++v.sub[d] < v.end[d] || index_ > endIndex_) break;
      v.sub[d] = v.start[d];
    }
    v.sub[0] = v.start[0];
  }

  std::shared_ptr<Vectors> vectors_;
  std::int64_t index_ = 0;
  std::int64_t startIndex_ = 0;
  std::int64_t endIndex_ = 0;
};

}  // namespace reference

#endif
