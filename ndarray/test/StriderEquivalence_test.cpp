// Strider against the reference walk (ReferenceWalk.h), which keeps its index as a field of its
// own, moved by every step: random boxes of 1 to 6 dimensions (empty extents, steps of any sign, non-array
// steps) and random sequences of every operation, copies that share subscripts and step on their
// own, assignments between boxes of other dimension counts included. After every operation every
// Strider alive must report what its reference reports, and share storage where it does.
#include <ndarray/Strider.h>

#include <memory>
#include <random>
#include <string>
#include <vector>

#include <gtest/gtest.h>

#include "ReferenceWalk.h"
#include "TestSupport.h"

using namespace ndarray_test;

namespace {

struct Box {
  std::vector<int> start, end, sizes, steps;
  bool twoVector = false;  // built from start and sizes only
};

using reference::LowBits;
using reference::Walk;

// A Strider and its reference, driven alike.
struct Pair {
  std::unique_ptr<Walk> ref;
  std::unique_ptr<Strider> cur;
};

// The reference walk of a box the Strider is built from; the box must be walkable.
std::unique_ptr<Walk> ReferenceOf(const reference::Box& box) {
  EXPECT_TRUE(box.Walkable());
  return std::make_unique<Walk>(box);
}

class Driver {
public:
  explicit Driver(unsigned seed) : random_(seed) {}

  int Uniform(int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random_); }

  Box RandomBox() {
    Box b;
    const int n = Uniform(1, 6);
    b.twoVector = Uniform(0, 5) == 0;
    const bool arraySteps = b.twoVector || Uniform(0, 1) == 0;
    int step = 1;
    for (int d = 0; d < n; ++d) {
      const int extent = Uniform(0, 7) == 0 ? 0 : Uniform(1, 3);
      const int start = b.twoVector ? Uniform(0, 2) : Uniform(-3, 4);
      const int size = start + extent + (b.twoVector ? 0 : Uniform(0, 2));
      b.start.push_back(start);
      b.end.push_back(b.twoVector ? size : start + extent);
      b.sizes.push_back(size);
      b.steps.push_back(arraySteps ? step : Uniform(-7, 7));
      step *= size > 0 ? size : 1;
    }
    if (!arraySteps && Uniform(0, 1) == 0) b.steps[0] = 1;
    // Steps may be longer than the box, sizes of any length.
    if (Uniform(0, 3) == 0) b.steps.push_back(Uniform(-5, 5));
    if (!b.twoVector && Uniform(0, 3) == 0) b.sizes.resize(Uniform(0, n + 1), 9);
    return b;
  }

  Pair Build(const Box& b) {
    if (b.twoVector) {
      bool stepsFit = false;
      const reference::Box box = reference::Box::ColumnMajor(b.start, b.sizes, &stepsFit);
      EXPECT_TRUE(stepsFit);
      return {ReferenceOf(box), std::make_unique<Strider>(Vec(b.start), Vec(b.sizes))};
    }
    return {ReferenceOf(reference::Box{b.start, b.end, b.steps}),
            std::make_unique<Strider>(Vec(b.start), Vec(b.end), Vec(b.sizes), Vec(b.steps))};
  }

  std::mt19937 random_;
};

void ExpectSameObservables(const Pair& p, const std::string& where) {
  const Walk& r = *p.ref;
  const Strider& s = *p.cur;
  ASSERT_EQ(r.Dims(), s.GetDim()) << where;
  ASSERT_EQ(r.StartIndex(), s.GetStartIndex()) << where;
  ASSERT_EQ(r.EndIndex(), s.GetEndIndex()) << where;
  ASSERT_EQ(LowBits(r.Index()), s.GetCurrentIndex()) << where;
  ASSERT_EQ(r.IsEnd(), s.isEnd()) << where;
  ASSERT_EQ(r.IsStart(), s.isStart()) << where;
  ASSERT_EQ(r.RunLength(), s.GetRunLength()) << where;
  ASSERT_EQ(r.Subscripts(), Values(s.GetIndex())) << where;
}

// Every Strider alive matches its reference, and two Striders share subscript storage exactly
// when their references do.
void ExpectSamePool(const std::vector<Pair>& pool, const std::string& where) {
  for (size_t i = 0; i < pool.size(); ++i) {
    ExpectSameObservables(pool[i], where + ", strider " + std::to_string(i));
    for (size_t j = 0; j < i; ++j) {
      const bool refShares = pool[i].ref->SharesWith(*pool[j].ref);
      const bool curShares = pool[i].cur->GetIndex().GetData() == pool[j].cur->GetIndex().GetData();
      ASSERT_EQ(refShares, curShares) << where << ", striders " << i << " and " << j;
    }
  }
}

}  // namespace

// Long random sequences on one box family at a time, mostly steps, so that walks run to their
// ends and beyond in both directions; copies, assignments and drops interleaved.
TEST(StriderEquivalence, RandomOperationSequencesMatchTheReference) {
  for (unsigned trial = 0; trial < 400; ++trial) {
    Driver drive(7919u * trial + 13u);
    std::vector<Pair> pool;
    pool.push_back(drive.Build(drive.RandomBox()));
    ExpectSamePool(pool, "trial " + std::to_string(trial) + ", built");
    if (HasFatalFailure()) return;

    const int operations = drive.Uniform(50, 600);
    for (int op = 0; op < operations; ++op) {
      const size_t i = static_cast<size_t>(drive.Uniform(0, static_cast<int>(pool.size()) - 1));
      const size_t j = static_cast<size_t>(drive.Uniform(0, static_cast<int>(pool.size()) - 1));
      Pair& p = pool[i];
      std::string name;
      const int roll = drive.Uniform(0, 99);
      if (roll < 50) {
        name = "++";
        p.ref->Next();
        ++*p.cur;
      } else if (roll < 62) {
        name = "--";
        p.ref->Prev();
        --*p.cur;
      } else if (roll < 68) {
        name = "NextRun";
        p.ref->NextRun();
        p.cur->NextRun();
      } else if (roll < 72) {
        name = "GotoStart";
        p.ref->GotoStart();
        p.cur->GotoStart();
      } else if (roll < 76) {
        name = "GotoEnd";
        p.ref->GotoEnd();
        p.cur->GotoEnd();
      } else if (roll < 84) {
        name = "copy";
        if (pool.size() < 8)
          pool.push_back({std::make_unique<Walk>(*p.ref), std::make_unique<Strider>(*p.cur)});
      } else if (roll < 90) {
        name = "assign";
        Pair& source = pool[j];  // may be p itself
        Walk refReturned = p.ref->Assign(*source.ref);
        Strider curReturned = (*p.cur = *source.cur);
        if (drive.Uniform(0, 1) == 0 && pool.size() < 8)
          pool.push_back({std::make_unique<Walk>(refReturned),
                          std::make_unique<Strider>(curReturned)});
      } else if (roll < 94) {
        name = "assign from a new box";
        Pair fresh = drive.Build(drive.RandomBox());
        p.ref->Assign(*fresh.ref);
        *p.cur = *fresh.cur;
        if (drive.Uniform(0, 1) == 0 && pool.size() < 8) pool.push_back(std::move(fresh));
      } else if (roll < 97) {
        name = "drop";
        if (pool.size() > 1) pool.erase(pool.begin() + static_cast<long>(i));
      } else {
        // From an inconsistent position (after stepping back past the start) the index may
        // never pass the end index: the walk is bounded.
        name = "walk to the end";
        for (int k = 0; k < 2000 && !p.ref->IsEnd(); ++k) {
          ASSERT_FALSE(p.cur->isEnd());
          ASSERT_EQ(LowBits(p.ref->Index()), p.cur->GetCurrentIndex());
          p.ref->Next();
          ++*p.cur;
        }
      }
      ExpectSamePool(pool, "trial " + std::to_string(trial) + ", operation " + std::to_string(op) +
                               " (" + name + " on " + std::to_string(i) + ")");
      if (HasFatalFailure()) return;
    }
  }
}

// The walk idiom itself, element by element and run by run, from every position a walk can be
// left in: a fresh Strider, after GotoStart, after a partial walk, and on a copy stepping
// alongside its source.
TEST(StriderEquivalence, WalkIdiomsMatchTheReference) {
  Driver drive(20261217u);
  for (int trial = 0; trial < 300; ++trial) {
    const Box box = drive.RandomBox();
    Pair p = drive.Build(box);
    SCOPED_TRACE(::testing::Message() << "trial " << trial);

    // Steps that are not an array's (steps[0] other than 1, negative carries) can make a walk
    // that never passes its end index: every walk here stops after kBound elements.
    constexpr size_t kBound = 5000;
    std::vector<int> refSeen, curSeen;
    for (; !p.ref->IsEnd() && refSeen.size() < kBound; p.ref->Next())
      refSeen.push_back(LowBits(p.ref->Index()));
    for (; !p.cur->isEnd() && curSeen.size() < kBound; ++*p.cur)
      curSeen.push_back(p.cur->GetCurrentIndex());
    ASSERT_EQ(refSeen, curSeen);
    ExpectSameObservables(p, "after the element walk");

    refSeen.clear();
    curSeen.clear();
    p.ref->GotoStart();
    p.cur->GotoStart();
    for (; !p.ref->IsEnd() && refSeen.size() < kBound; p.ref->NextRun())
      refSeen.insert(refSeen.end(), {LowBits(p.ref->Index()), p.ref->RunLength()});
    for (; !p.cur->isEnd() && curSeen.size() < kBound; p.cur->NextRun())
      curSeen.insert(curSeen.end(), {p.cur->GetCurrentIndex(), p.cur->GetRunLength()});
    ASSERT_EQ(refSeen, curSeen);
    ExpectSameObservables(p, "after the run walk");

    // A copy and its source stepping in turn, each from its own index over the shared subscripts.
    p.ref->GotoStart();
    p.cur->GotoStart();
    p.ref->Next();
    ++*p.cur;
    Pair copy{std::make_unique<Walk>(*p.ref), std::make_unique<Strider>(*p.cur)};
    for (int k = 0; k < 40; ++k) {
      Pair& q = k % 3 == 0 ? p : copy;
      q.ref->Next();
      ++*q.cur;
      ExpectSameObservables(p, "source, step " + std::to_string(k));
      ExpectSameObservables(copy, "copy, step " + std::to_string(k));
      if (HasFatalFailure()) return;
    }
    // The copy gone, the source walks on alone.
    copy = Pair{};
    for (int k = 0; k < 40; ++k) {
      p.ref->Next();
      ++*p.cur;
      ExpectSameObservables(p, "alone again, step " + std::to_string(k));
      if (HasFatalFailure()) return;
    }
  }
}

// An assignment whose first allocation fails (the subscripts must grow) leaves the target's
// indices as they were, from any position: at the start, inside, past the end, before the start,
// and while it shares its vectors with a copy. The reference is the target as it was.
TEST(StriderEquivalence, FailedAssignmentKeepsTheIndices) {
  const std::vector<int> steps = {1, 4, 12};
  for (int moves : {0, 3, 9, -1}) {
    for (bool shared : {false, true}) {
      SCOPED_TRACE(::testing::Message() << moves << " moves, " << (shared ? "shared" : "alone"));
      Pair p{std::make_unique<Walk>(reference::Box{{1, 0}, {3, 2}, {1, 4}}),
             std::make_unique<Strider>(Vec({1, 0}), Vec({3, 2}), Vec({4, 3}), Vec({1, 4}))};
      for (int k = 0; k < moves; ++k) {
        p.ref->Next();
        ++*p.cur;
      }
      if (moves < 0) {
        p.ref->Prev();
        --*p.cur;
      }
      Pair copy;
      if (shared) copy = Pair{std::make_unique<Walk>(*p.ref), std::make_unique<Strider>(*p.cur)};
      const Strider source(Vec({0, 0, 0}), Vec({2, 2, 2}), Vec({}), Vec(steps));
      ipprtFailAllocations(1);
      EXPECT_EQ(Msg("Memory allocation failed"), ThrownMessage([&] { *p.cur = source; }));
      ipprtFailAllocations(0);
      const Walk& ref = *p.ref;
      const Strider& cur = *p.cur;
      EXPECT_EQ(LowBits(ref.Index()), cur.GetCurrentIndex());
      EXPECT_EQ(ref.StartIndex(), cur.GetStartIndex());
      EXPECT_EQ(ref.EndIndex(), cur.GetEndIndex());
      EXPECT_EQ(ref.IsEnd(), cur.isEnd());
      EXPECT_EQ(ref.IsStart(), cur.isStart());
      EXPECT_EQ(ref.Dims(), cur.GetDim());
      EXPECT_EQ(0, cur.GetIndex().GetSize()) << "the subscripts that could not grow are empty";
      if (shared) ExpectSameObservables(copy, "the copy, which keeps the old subscripts");
    }
  }
}

// Boxes whose indices lie at the ends of the int range, with steps of any sign up to 2^30: walks
// forward by elements and by runs, and backward from the end, cross from the fast step to the
// general one and back where an index leaves the range or comes back into it. The Strider refuses
// exactly the boxes the reference cannot walk within int.
TEST(StriderEquivalence, WalksAtTheEndsOfTheIntRange) {
  std::mt19937 random(20261218u);
  auto uniform = [&](int lo, int hi) { return std::uniform_int_distribution<int>(lo, hi)(random); };
  int walked = 0;
  for (int trial = 0; trial < 3000; ++trial) {
    const int n = uniform(2, 4);
    std::vector<int> start, end, steps;
    for (int d = 0; d < n; ++d) {
      const int s = d == 0 ? uniform(-3, 3) : uniform(0, 2);
      start.push_back(s);
      end.push_back(s + uniform(1, 3));
      const int magnitude = d == 0 ? 1 : uniform(1 << 20, 1 << 30);
      steps.push_back(d == 0 ? 1 : (uniform(0, 1) == 0 ? magnitude : -magnitude));
    }
    // The last dimension's start subscript moves the whole box towards one end of the range.
    start[n - 1] = uniform(-3, 3);
    end[n - 1] = start[n - 1] + uniform(1, 3);
    SCOPED_TRACE(::testing::Message() << "trial " << trial);
    const reference::Box box{start, end, steps};
    std::unique_ptr<Strider> cur;
    const std::string error = ThrownMessage(
        [&] { cur = std::make_unique<Strider>(Vec(start), Vec(end), Vec({}), Vec(steps)); });
    ASSERT_EQ(box.Walkable() ? "no exception" : Msg("Illegal input value"), error);
    if (!cur) continue;
    ++walked;
    Pair p{std::make_unique<Walk>(box), std::move(cur)};

    constexpr int kBound = 200;
    for (int k = 0; k < kBound && !p.ref->IsEnd(); ++k) {
      p.ref->Next();
      ++*p.cur;
      ExpectSameObservables(p, "element walk, step " + std::to_string(k));
      if (HasFatalFailure()) return;
    }
    p.ref->GotoStart();
    p.cur->GotoStart();
    for (int k = 0; k < kBound && !p.ref->IsEnd(); ++k) {
      p.ref->NextRun();
      p.cur->NextRun();
      ExpectSameObservables(p, "run walk, run " + std::to_string(k));
      if (HasFatalFailure()) return;
    }
    p.ref->GotoEnd();
    p.cur->GotoEnd();
    for (int k = 0; k < kBound && !p.ref->IsStart(); ++k) {
      p.ref->Prev();
      --*p.cur;
      ExpectSameObservables(p, "backward walk, step " + std::to_string(k));
      if (HasFatalFailure()) return;
    }
  }
  EXPECT_GT(walked, 300);  // the boxes are not all refused
}
