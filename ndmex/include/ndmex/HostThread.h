#ifndef NDMEX_HOSTTHREAD_H
#define NDMEX_HOSTTHREAD_H

// The host is called from one thread only: the one that entered the module's Run. The host is
// not thread-safe, and the tasks of a concurrent run (CTOperation::runConcurrent) run on worker
// threads, so a module reads everything it needs from the host before the run (sizes, classes,
// element pointers), makes its outputs before it, and raises its errors after it: tasks record a
// failure (a CTOp error code, an exception rethrown by the run) and never call the bridge.
//
//     ndmex::Run([&] {                                 // marks this thread as the host's
//       plhs[0] = ndmex::CreateOutputLike(prhs[0], ndmex::kDouble);
//       const double* in = ndmex::Data<double>(prhs[0]);  // pointers taken here, not in a task
//       double* out = ndmex::Data<double>(plhs[0]);
//       op.runConcurrent();                            // tasks read `in` and write `out` only
//       if (status.GetErrorCode() != 0) ndmex::Fail("...");
//     });
//
// In debug builds (NDEBUG not defined, or NDMEX_CHECK_HOST_THREAD set to 1) every ndmex function
// that calls the bridge first checks that it runs on the host's thread while a Run is active, and
// otherwise throws Exception kWorkerThreadText instead of calling the host: inside a task, the
// concurrent run rethrows it on the host's thread, where Run reports it. Release builds make no
// check. Direct _mx2nd_* calls are not checked: keep them out of tasks too.
//
// Cost: the check is a load of an atomic and a thread-id compare; nothing in release builds.

#include <atomic>
#include <thread>

#include <ndarray/Exception.h>

#ifndef NDMEX_CHECK_HOST_THREAD
#  ifdef NDEBUG
#    define NDMEX_CHECK_HOST_THREAD 0
#  else
#    define NDMEX_CHECK_HOST_THREAD 1
#  endif
#endif

namespace ndmex {

/// The text of the debug check's refusal.
constexpr const char* kWorkerThreadText =
    "the host was called from a worker thread: call it before or after a concurrent run";

namespace detail {

// The thread that entered the active Run; the default id when none is active. One per module:
// the toolkit is compiled into each module.
inline std::atomic<std::thread::id>& HostThreadId() {
  static std::atomic<std::thread::id> id{std::thread::id()};
  return id;
}

}  // namespace detail

/// Marks the calling thread as the host's for its lifetime, and restores the previous mark after
/// (Run makes one around the module's body).
class HostThreadScope {
public:
  HostThreadScope()
      : m_previous(detail::HostThreadId().exchange(std::this_thread::get_id())) {}
  HostThreadScope(const HostThreadScope&) = delete;
  HostThreadScope& operator=(const HostThreadScope&) = delete;
  ~HostThreadScope() { detail::HostThreadId().store(m_previous); }

private:
  std::thread::id m_previous;
};

/// True on the thread that entered the active Run, and on any thread while no Run is active.
inline bool OnHostThread() {
  const std::thread::id host = detail::HostThreadId().load();
  return host == std::thread::id() || host == std::this_thread::get_id();
}

/// In debug builds, throws Exception kWorkerThreadText (code 0) when the calling thread may not
/// call the host (see OnHostThread); does nothing in release builds. Every ndmex function that
/// calls the bridge calls this first.
inline void CheckHostThread() {
#if NDMEX_CHECK_HOST_THREAD
  if (!OnHostThread()) throw Exception(kWorkerThreadText, 0);
#endif
}

}  // namespace ndmex

#endif
