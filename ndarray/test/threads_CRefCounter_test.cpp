// Copies of one shared object made and dropped on two threads at once. Run under ThreadSanitizer
// (any report fails) and AddressSanitizer (a leaked or doubly freed counter or block fails).

#include <ndarray/CRefCounter.h>
#include <ndarray/CVector2.h>

#include <atomic>
#include <thread>

#include <gtest/gtest.h>
#include <ipprt/ipprt_testing.h>

namespace {

constexpr int kRounds = 200;
constexpr int kCopiesPerRound = 50;

// Starts both workers together so that their copies and releases overlap.
class StartLine {
public:
  void Arrive() {
    waiting_.fetch_add(1, std::memory_order_acq_rel);
    while (waiting_.load(std::memory_order_acquire) < 2) std::this_thread::yield();
  }

private:
  std::atomic<int> waiting_{0};
};

// Each worker owns one holder of the shared object, copies it back and forth, and drops it.
template <typename T>
void Churn(T own, StartLine& start) {
  start.Arrive();
  for (int i = 0; i < kCopiesPerRound; ++i) {
    T copy(own);
    T assigned;
    assigned = copy;
  }
  // `own` goes here; for one of the two workers (or the main thread) it is the last holder.
}

// Takes one holder of the shared object, hands a copy to each worker and lets go of its own
// holder while the workers run.
template <typename T>
void RunRound(T* holder) {
  StartLine start;
  std::thread first(Churn<T>, T(*holder), std::ref(start));
  std::thread second(Churn<T>, T(*holder), std::ref(start));
  delete holder;
  first.join();
  second.join();
}

}  // namespace

TEST(CRefCounterThreads, ConcurrentCopiesOfVectorFreeTheBlockOnce) {
  const long long allocated = ipprtAllocatedBlocks();
  const long long freed = ipprtFreedBlocks();
  for (int round = 0; round < kRounds; ++round) {
    CVector2<int> v(16);
    v[15] = round;
    RunRound(new CVector2<int>(v));
    // The caller's holder outlives the round: every worker copy is gone, the block is still here.
    EXPECT_EQ(v.GetReferenceNum(), 1);
    EXPECT_EQ(v[15], round);
  }
  // And without a surviving holder: the last release happens on whichever thread goes last.
  for (int round = 0; round < kRounds; ++round) RunRound(new CVector2<int>(16));
  EXPECT_EQ(ipprtAllocatedBlocks() - allocated, 2 * kRounds);
  EXPECT_EQ(ipprtFreedBlocks() - freed, 2 * kRounds);
}

TEST(CRefCounterThreads, ConcurrentCopiesOfBareCounterKeepTheCount) {
  for (int round = 0; round < kRounds; ++round) {
    CRefCounter counter;
    RunRound(new CRefCounter(counter));
    EXPECT_EQ(counter.GetReferenceNum(), 1);
  }
  for (int round = 0; round < kRounds; ++round) RunRound(new CRefCounter());
}
