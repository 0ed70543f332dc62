/*
 * Exercises the runtime's test controls: injected allocation failures, running block counts and
 * the trace hook. These controls keep their state between calls, so the count checks measure
 * differences from a starting value, and the failure tests use up or cancel what they inject
 * before they end. The trace tests install the hook through TraceRecorder, whose destructor
 * removes it.
 */
#include <ipprt/ipprt.h>
#include <ipprt/ipprt_testing.h>

#include "TestSupport.h"

#include <gtest/gtest.h>

#include <atomic>
#include <functional>
#include <thread>
#include <vector>

namespace {

using ipprt_test::TraceRecorder;

TEST(IpprtFailAllocations, FailsExactlyTheNextNAllocationsOfBothKinds) {
  const long long allocated = ipprtAllocatedBlocks();
  ipprtFailAllocations(3);
  // The sentinel shows that a failed image allocation leaves the step unwritten.
  int step = -1;
  EXPECT_EQ(ippsMalloc_32f(10), nullptr);
  EXPECT_EQ(ippiMalloc_8u_C1(10, 10, &step), nullptr);
  EXPECT_EQ(step, -1);
  EXPECT_EQ(ippsMalloc_64fc(1), nullptr);
  // Failed allocations must not be counted as handed out.
  EXPECT_EQ(ipprtAllocatedBlocks(), allocated);

  Ipp32f* p = ippsMalloc_32f(10);
  Ipp8u* q = ippiMalloc_8u_C1(10, 10, &step);
  EXPECT_NE(p, nullptr);
  EXPECT_NE(q, nullptr);
  EXPECT_EQ(ipprtAllocatedBlocks(), allocated + 2);
  ippsFree(p);
  ippiFree(q);
}

TEST(IpprtFailAllocations, RefusedSizesDoNotConsumeFailures) {
  ipprtFailAllocations(1);
  int step = 0;
  // Zero sizes return null by themselves, so the single injected failure must survive both of
  // these calls and hit the valid request after them.
  EXPECT_EQ(ippsMalloc_8u(0), nullptr);
  EXPECT_EQ(ippiMalloc_8u_C1(0, 4, &step), nullptr);
  EXPECT_EQ(ippsMalloc_8u(4), nullptr);  // the injected failure is still pending
  Ipp8u* p = ippsMalloc_8u(4);
  EXPECT_NE(p, nullptr);
  ippsFree(p);
}

TEST(IpprtFailAllocations, ZeroCancelsPendingFailures) {
  ipprtFailAllocations(5);
  // The new number replaces the pending 5 instead of adding to it, so the very next allocation
  // succeeds.
  ipprtFailAllocations(0);
  Ipp16s* p = ippsMalloc_16s(4);
  EXPECT_NE(p, nullptr);
  ippsFree(p);
}

TEST(IpprtFailAllocations, ConcurrentAllocationsConsumeEachFailureOnce) {
  constexpr int kPerThread = 2000;
  // The two threads make 4000 attempts, more than the 1500 failures, so the failures are used up
  // however the threads interleave and none is left for a later test.
  constexpr int kFailures = 1500;
  ipprtFailAllocations(kFailures);
  std::atomic<int> nulls{0};
  auto worker = [&nulls] {
    for (int i = 0; i < kPerThread; ++i) {
      Ipp8u* p = ippsMalloc_8u(16);
      if (p == nullptr) {
        nulls.fetch_add(1);
      }
      // Also runs with null after an injected failure, which the free accepts.
      ippsFree(p);
    }
  };
  std::thread a(worker), b(worker);
  a.join();
  b.join();
  // Fewer nulls would mean that two threads shared one failure, more that a failure was handed out
  // twice.
  EXPECT_EQ(nulls.load(), kFailures);
}

TEST(IpprtBlockCounts, CountEveryBlockHandedOutAndReleased) {
  const long long allocated = ipprtAllocatedBlocks();
  const long long freed = ipprtFreedBlocks();
  int step = 0;
  Ipp64f* a = ippsMalloc_64f(3);
  Ipp32fc* b = ippiMalloc_32fc_AC4(3, 2, &step);
  EXPECT_EQ(ipprtAllocatedBlocks(), allocated + 2);
  EXPECT_EQ(ipprtFreedBlocks(), freed);
  ippsFree(a);
  EXPECT_EQ(ipprtFreedBlocks(), freed + 1);
  ippiFree(b);
  // Freeing null is not counted: three free calls raise the total by two.
  ippiFree(nullptr);
  EXPECT_EQ(ipprtFreedBlocks(), freed + 2);
  // The allocated count is a running total that frees do not lower; blocks still in use are the
  // difference between the two counts.
  EXPECT_EQ(ipprtAllocatedBlocks(), allocated + 2);
}

TEST(IpprtSetTrace, ReportsEntryNameAndSizeArgumentsOfEveryCall) {
  Ipp8u src8[64] = {};
  Ipp8u dst8[64] = {};
  Ipp32f dst32[8] = {};
  Ipp16s dst16[8] = {};
  // a and b are the numbers the hook should receive: a length and 0 for the one-dimensional calls,
  // width and height for the image calls, 0 and 0 where there is no size. Steps are not reported,
  // so ippiCopy_8u_AC4R with steps of 8 gives 2 and 3. Negative sizes arrive as passed, and calls
  // with null pointers are traced too.
  struct Case {
    const char* entry;
    long long a, b;
    std::function<void()> call;
  };
  int step = 0;
  const std::vector<Case> cases = {
      {"ippsMalloc_32f", 7, 0, [] { ippsFree(ippsMalloc_32f(7)); }},
      {"ippsMalloc_64sc", -3, 0, [] { ippsMalloc_64sc(-3); }},
      {"ippiMalloc_32f_C1", 5, 3, [&] { ippiFree(ippiMalloc_32f_C1(5, 3, &step)); }},
      {"ippiMalloc_32fc_AC4", 2, 9, [&] { ippiFree(ippiMalloc_32fc_AC4(2, 9, &step)); }},
      {"ippiMalloc_16u_C3", 0, -1, [&] { ippiMalloc_16u_C3(0, -1, &step); }},
      {"ippsCopy_8u", 9, 0, [&] { ippsCopy_8u(src8, dst8, 9); }},
      {"ippsCopy_32f", -2, 0, [] { ippsCopy_32f(nullptr, nullptr, -2); }},
      {"ippsSet_16s", 4, 0, [&] { ippsSet_16s(3, dst16, 4); }},
      {"ippsSet_32fc", 2, 0, [&] { ippsSet_32fc(Ipp32fc{1.f, 2.f}, reinterpret_cast<Ipp32fc*>(dst32), 2); }},
      {"ippiCopy_8u_AC4R", 2, 3, [&] { ippiCopy_8u_AC4R(src8, 8, dst8, 8, IppiSize{2, 3}); }},
      {"ippiCopy_16s_C3R", 1, 2, [&] { ippiCopy_16s_C3R(nullptr, 6, nullptr, 6, IppiSize{1, 2}); }},
      {"ippiCopy_32f_C1R", 4, 1, [&] { ippiCopy_32f_C1R(dst32, 16, dst32 + 4, 16, IppiSize{4, 1}); }},
      {"ippsFree", 0, 0, [] { ippsFree(nullptr); }},
      {"ippiFree", 0, 0, [] { ippiFree(nullptr); }},
      {"ippGetStatusString", 0, 0, [] { ippGetStatusString(ippStsSizeErr); }},
  };
  TraceRecorder trace;
  for (const Case& c : cases) {
    trace.clear();
    c.call();
    // front() on an empty list is undefined, so the test stops here if nothing was traced.
    ASSERT_FALSE(trace.calls().empty()) << c.entry;
    const ipprt_test::TraceCall& first = trace.calls().front();
    EXPECT_EQ(first.entry, c.entry);
    EXPECT_EQ(first.a, c.a) << c.entry;
    EXPECT_EQ(first.b, c.b) << c.entry;
    // A call that allocates and frees reports the free as the second and last entry.
    EXPECT_LE(trace.calls().size(), 2u) << c.entry;
  }
}

TEST(IpprtSetTrace, NullSwitchesTheHookOff) {
  {
    TraceRecorder trace;
    ippsFree(nullptr);
    EXPECT_EQ(trace.calls().size(), 1u);
  }
  // The recorder's destructor installed null; the next call must not reach the old hook.
  TraceRecorder again;
  // Both recorders share one static list, so a hook still installed would show up in
  // again.calls().
  ipprtSetTrace(nullptr);
  ippsFree(nullptr);
  EXPECT_TRUE(again.calls().empty());
}

}  // namespace
