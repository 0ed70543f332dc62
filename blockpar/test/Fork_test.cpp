// A child made by fork after concurrent runs: only the forking thread lives on in it, so the pool
// forgets the parent's workers and starts its own, and the child ends cleanly.
#include <blockpar/blockpar.h>

#include <gtest/gtest.h>

#if !defined(_WIN32)
#  include <csignal>
#  include <cstdlib>
#  include <sys/wait.h>
#  include <unistd.h>

#  include <atomic>
#  include <chrono>
#  include <thread>

#  include "ConcurrencySupport.h"

using blockpar_test::FunctionTask;
using blockpar_test::Meeting;
using blockpar_test::ThreadCount;

namespace {

// True when two tasks of a run met on two threads.
bool TwoAtOnce() {
  Meeting meeting(2);
  std::atomic<int> met{0};
  CTOperation op;
  for (int i = 0; i < 2; ++i)
    op.AddTask(new FunctionTask([&](int) { met += meeting.Arrive() ? 1 : 0; }));
  op.runConcurrent();
  return met == 2;
}

}  // namespace

TEST(RunConcurrent, ChildMadeByForkStartsItsOwnWorkersAndExitsCleanly) {
  ThreadCount count(2);
  ASSERT_TRUE(TwoAtOnce());
  ASSERT_EQ(CThreadPool::GetWorkerCount(), 1);
  const pid_t child = fork();
  ASSERT_NE(child, -1);
  if (child == 0) {
    // exit(), not _exit(): the pool's destructor joins the child's own worker.
    const bool forgotten = CThreadPool::GetWorkerCount() == 0;
    std::exit(forgotten && TwoAtOnce() && CThreadPool::GetWorkerCount() == 1 ? 0 : 1);
  }
  int status = 0;
  pid_t done = 0;
  for (int i = 0; i < 2000 && done == 0; ++i) {
    done = waitpid(child, &status, WNOHANG);
    if (done == 0) std::this_thread::sleep_for(std::chrono::milliseconds(10));
  }
  if (done == 0) {
    kill(child, SIGKILL);
    waitpid(child, &status, 0);
    FAIL() << "the child hangs";
  }
  ASSERT_TRUE(WIFEXITED(status));
  EXPECT_EQ(WEXITSTATUS(status), 0);
  // The parent's pool is untouched.
  EXPECT_EQ(CThreadPool::GetWorkerCount(), 1);
  EXPECT_TRUE(TwoAtOnce());
}
#endif
