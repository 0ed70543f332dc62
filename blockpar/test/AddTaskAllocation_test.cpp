// Allocation failures inside the operation's list. The global allocation functions of this test
// program are replaced by counting ones that can be told to fail; the libraries allocate through
// them as well.
#include <blockpar/blockpar.h>

#include <atomic>
#include <cstdlib>
#include <new>

#include <gtest/gtest.h>

namespace {

// On Windows every DLL binds operator new to the C++ runtime DLL when it is linked: the replacement
// below serves this program only, not the allocations made inside blockpar.dll.
#if defined(_WIN32)
constexpr bool kReplacedNewReachesLibraries = false;
#else
constexpr bool kReplacedNewReachesLibraries = true;
#endif
constexpr const char* kNoReplacedNew =
    "the library's allocations bypass this program's operator new (Windows DLLs bind it at link time)";

std::atomic<long> g_liveBlocks{0};
// The allocation to refuse, counting from 1; 0 refuses none.
std::atomic<long> g_failAt{0};

void* CountedAllocate(std::size_t size) {
  if (g_failAt > 0 && --g_failAt == 0) throw std::bad_alloc();
  void* block = std::malloc(size != 0 ? size : 1);
  if (block == nullptr) throw std::bad_alloc();
  ++g_liveBlocks;
  return block;
}

void CountedFree(void* block) {
  if (block == nullptr) return;
  --g_liveBlocks;
  std::free(block);
}

class CountingTask : public CBlockThread {
public:
  CountingTask(int& runs, int& deletions) : m_runs(runs), m_deletions(deletions) {}
  ~CountingTask() override { ++m_deletions; }
  void RunBlock(int) override { ++m_runs; }

private:
  int& m_runs;
  int& m_deletions;
};

}  // namespace

void* operator new(std::size_t size) { return CountedAllocate(size); }
void* operator new[](std::size_t size) { return CountedAllocate(size); }
void operator delete(void* block) noexcept { CountedFree(block); }
void operator delete[](void* block) noexcept { CountedFree(block); }
void operator delete(void* block, std::size_t) noexcept { CountedFree(block); }
void operator delete[](void* block, std::size_t) noexcept { CountedFree(block); }

TEST(CTOperation, ConstructorThatCannotAllocateLeavesNothingAllocated) {
  if (!kReplacedNewReachesLibraries) {
    GTEST_SKIP() << kNoReplacedNew;
  }
  // The first allocation is the list, the second the record that shares it between copies.
  for (long failing : {1L, 2L}) {
    SCOPED_TRACE(failing);
    const long before = g_liveBlocks;
    bool thrown = false;
    g_failAt = failing;
    try {
      CTOperation op;
    } catch (const std::bad_alloc&) {
      thrown = true;
    }
    g_failAt = 0;
    EXPECT_TRUE(thrown);
    EXPECT_EQ(g_liveBlocks, before);
  }
}

TEST(CTOperation, AddTaskThatCannotGrowTheListDeletesTheTaskAndKeepsTheList) {
  if (!kReplacedNewReachesLibraries) {
    GTEST_SKIP() << kNoReplacedNew;
  }
  // Fails on the first growth of an empty list and on a later growth of a full one.
  for (int present : {0, 1, 2}) {
    SCOPED_TRACE(present);
    int runs = 0;
    int deletions = 0;
    {
      CTOperation op;
      for (int i = 0; i < present; ++i) op.AddTask(new CountingTask(runs, deletions));
      auto* refused = new CountingTask(runs, deletions);
      // With the doubling growth of libstdc++ each of these sizes fills the storage exactly.
      g_failAt = 1;
      EXPECT_THROW(op.AddTask(refused), std::bad_alloc);
      g_failAt = 0;
      EXPECT_EQ(deletions, 1);
      EXPECT_EQ(op.GetThreadsNum(), present);
      op.run();
      EXPECT_EQ(runs, present);
    }
    EXPECT_EQ(deletions, present + 1);
  }
}
