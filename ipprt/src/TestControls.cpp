/*
 * Keeps the process-wide state behind the test controls: a trace hook, a budget of allocation
 * failures and two block counters. Exported functions set or read this state, while the runtime
 * entries use it through Enter and the allocation code. Every access is atomic but relaxed, so
 * threads lose no updates, yet no order between the different variables is promised.
 */
#include "TestControls.h"

namespace ipprt {
namespace detail {

std::atomic<IpprtTraceFn> g_traceHook{nullptr};

namespace {
std::atomic<int> g_failuresPending{0};
std::atomic<long long> g_allocatedBlocks{0};
std::atomic<long long> g_freedBlocks{0};
}  // namespace

bool TakeInjectedFailure() {
  int pending = g_failuresPending.load(std::memory_order_relaxed);
  // Decrement only while positive, so concurrent allocations consume exactly `count` failures.
  while (pending > 0) {
    // A failed exchange, spurious or caused by another thread, reloads pending, so the loop
    // condition is tested again on the fresh value.
    if (g_failuresPending.compare_exchange_weak(pending, pending - 1, std::memory_order_relaxed)) {
      return true;
    }
  }
  return false;
}

void CountAllocated() { g_allocatedBlocks.fetch_add(1, std::memory_order_relaxed); }
void CountFreed() { g_freedBlocks.fetch_add(1, std::memory_order_relaxed); }

}  // namespace detail
}  // namespace ipprt

using namespace ipprt::detail;

extern "C" {

IPPRT_API void ipprtFailAllocations(int count) {
  // The new count replaces what was pending: a call with 3 and then one with 1 leaves 1. Zero or a
  // negative count cancels pending failures.
  g_failuresPending.store(count > 0 ? count : 0, std::memory_order_relaxed);
}

IPPRT_API long long ipprtAllocatedBlocks(void) {
  return g_allocatedBlocks.load(std::memory_order_relaxed);
}

IPPRT_API long long ipprtFreedBlocks(void) {
  return g_freedBlocks.load(std::memory_order_relaxed);
}

// Passing null turns tracing off.
IPPRT_API void ipprtSetTrace(IpprtTraceFn fn) { g_traceHook.store(fn, std::memory_order_relaxed); }

}  // extern "C"
