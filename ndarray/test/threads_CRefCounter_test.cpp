// Copies of one shared object made and dropped on two threads at once. Run under ThreadSanitizer
// (any report fails) and AddressSanitizer (a leaked or doubly freed counter or block fails).

#include <ndarray/CRefCounter.h>
#include <ndarray/CVector2.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

#include <gtest/gtest.h>
#include <ipprt/ipprt_testing.h>

namespace {

constexpr int kRounds = 500;
constexpr int kCopiesPerRound = 8;

// Spins briefly before yielding, so that two running threads leave the wait within a few cycles
// of each other, while a thread waiting for a descheduled one does not burn its core.
void WaitUntil(const std::atomic<int>& value, int target) {
  for (int spins = 0; value.load(std::memory_order_acquire) < target; ++spins)
    if (spins > 1000) std::this_thread::yield();
}

// Two workers that live through all rounds. In each round the main thread makes one holder of a
// fresh shared object, hands each worker a copy of it, lets go of its own holder (or keeps it,
// when `keep` says so) and waits; each worker copies and assigns its holder back and forth and
// then drops it at the same moment as the other worker, so that the last release of the round
// happens on whichever thread goes last.
template <typename T>
void Stress(const std::function<T*()>& make, const std::function<void(T*)>& keep) {
  std::atomic<int> round{0};
  std::atomic<int> finished{0};
  std::atomic<int> releasing{0};
  T* slots[2] = {nullptr, nullptr};
  auto worker = [&](int index) {
    for (int r = 1; r <= kRounds; ++r) {
      WaitUntil(round, r);
      T* own = slots[index];
      for (int i = 0; i < kCopiesPerRound; ++i) {
        T copy(*own);
        T assigned;
        assigned = copy;
      }
      // Both workers let go together, so that their final releases race each other.
      releasing.fetch_add(1, std::memory_order_acq_rel);
      WaitUntil(releasing, 2 * r);
      delete own;
      finished.fetch_add(1, std::memory_order_acq_rel);
    }
  };
  std::thread first(worker, 0);
  std::thread second(worker, 1);
  for (int r = 1; r <= kRounds; ++r) {
    T* holder = make();
    slots[0] = new T(*holder);
    slots[1] = new T(*holder);
    round.store(r, std::memory_order_release);
    keep(holder);
    WaitUntil(finished, 2 * r);
  }
  first.join();
  second.join();
}

}  // namespace

TEST(CRefCounterThreads, ConcurrentCopiesOfVectorFreeTheBlockOnce) {
  const long long allocated = ipprtAllocatedBlocks();
  const long long freed = ipprtFreedBlocks();
  // The main thread drops its holder while the workers run.
  Stress<CVector2<int>>([] { return new CVector2<int>(16); },
                        [](CVector2<int>* holder) { delete holder; });
  EXPECT_EQ(ipprtAllocatedBlocks() - allocated, kRounds);
  EXPECT_EQ(ipprtFreedBlocks() - freed, kRounds);

  // The main thread keeps its holder: the workers' releases must leave it the block and count 1.
  std::vector<CVector2<int>*> kept;
  Stress<CVector2<int>>(
      [] {
        auto* v = new CVector2<int>(4);
        (*v)[3] = 77;
        return v;
      },
      [&](CVector2<int>* holder) { kept.push_back(holder); });
  for (CVector2<int>* v : kept) {
    EXPECT_EQ(v->GetReferenceNum(), 1);
    EXPECT_EQ((*v)[3], 77);
    delete v;
  }
  EXPECT_EQ(ipprtAllocatedBlocks() - allocated, 2 * kRounds);
  EXPECT_EQ(ipprtFreedBlocks() - freed, 2 * kRounds);
}

TEST(CRefCounterThreads, ConcurrentCopiesOfBareCounterKeepTheCount) {
  Stress<CRefCounter>([] { return new CRefCounter(); }, [](CRefCounter* holder) { delete holder; });
  std::vector<CRefCounter*> kept;
  Stress<CRefCounter>([] { return new CRefCounter(); },
                      [&](CRefCounter* holder) { kept.push_back(holder); });
  for (CRefCounter* counter : kept) {
    EXPECT_EQ(counter->GetReferenceNum(), 1);
    delete counter;
  }
}
