#ifndef IPPRT_SRC_TESTCONTROLS_H
#define IPPRT_SRC_TESTCONTROLS_H

// Library-internal side of the test controls: the trace hook, injected allocation failures and
// block accounting. Every runtime entry calls Enter() first; when no hook is installed that costs
// one relaxed atomic load. Nothing here runs per element.

#include <ipprt/ipprt_testing.h>

#include <atomic>

namespace ipprt {
namespace detail {

extern std::atomic<IpprtTraceFn> g_traceHook;

// Reports an entry to the trace hook, if one is installed.
inline void Enter(const char* entry, long long a, long long b) {
  if (IpprtTraceFn fn = g_traceHook.load(std::memory_order_relaxed)) {
    fn(entry, a, b);
  }
}

// True when this allocation is to fail (consumes one injected failure).
bool TakeInjectedFailure();
void CountAllocated();
void CountFreed();

}  // namespace detail
}  // namespace ipprt

#endif
