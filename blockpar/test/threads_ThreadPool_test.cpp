// CThreadPool: the count and its default, lazy start, resizing and stopping between runs and from
// inside one. These tests also run under ThreadSanitizer (any report fails).

#include <algorithm>
#include <atomic>
#include <cstdlib>
#include <string>
#include <thread>

#include <gtest/gtest.h>
#include <ndarray/Exception.h>

#include "ConcurrencySupport.h"

using blockpar_test::FunctionTask;
using blockpar_test::Meeting;
using blockpar_test::ThreadCount;

namespace {

// Runs `tasks` tasks; true when the first `together` of them ran at the same time.
bool RunMeeting(int tasks, int together) {
  Meeting meeting(together);
  std::atomic<int> met{0};
  CTOperation op;
  for (int i = 0; i < tasks; ++i) {
    op.AddTask(new FunctionTask([&, together](int index) {
      if (index < together && meeting.Arrive()) ++met;
    }));
  }
  op.runConcurrent();
  return met == together;
}

// Runs tasks that each report whether they ran on the calling thread; the count of those that
// did not.
int TasksElsewhere(int tasks) {
  const std::thread::id caller = std::this_thread::get_id();
  std::atomic<int> elsewhere{0};
  CTOperation op;
  for (int i = 0; i < tasks; ++i) {
    op.AddTask(new FunctionTask([&](int) {
      if (std::this_thread::get_id() != caller) ++elsewhere;
    }));
  }
  op.runConcurrent();
  return elsewhere;
}

void SetVariable(const char* value) {
#if defined(_WIN32)
  _putenv_s("NDARRAY_THREADS", value == nullptr ? "" : value);
#else
  if (value == nullptr) {
    unsetenv("NDARRAY_THREADS");
  } else {
    setenv("NDARRAY_THREADS", value, 1);
  }
#endif
}

int Cores() {
  return static_cast<int>(std::clamp(std::thread::hardware_concurrency(), 1u,
                                     static_cast<unsigned>(CThreadPool::kMaxThreads)));
}

}  // namespace

TEST(ThreadPool, StartsWorkersOnlyWhenARunNeedsThem) {
  ThreadCount count(4);
  CThreadPool::Stop();
  EXPECT_EQ(CThreadPool::GetWorkerCount(), 0);
  // Fewer than two tasks run on the caller alone; two need one worker, more need all three.
  EXPECT_EQ(TasksElsewhere(1), 0);
  EXPECT_EQ(CThreadPool::GetWorkerCount(), 0);
  EXPECT_TRUE(RunMeeting(2, 2));
  EXPECT_EQ(CThreadPool::GetWorkerCount(), 1);
  EXPECT_TRUE(RunMeeting(10, 4));
  EXPECT_EQ(CThreadPool::GetWorkerCount(), 3);
  CThreadPool::Stop();
  EXPECT_EQ(CThreadPool::GetWorkerCount(), 0);
  EXPECT_TRUE(RunMeeting(4, 4));
}

TEST(ThreadPool, ResizedBetweenRuns) {
  ThreadCount count(4);
  EXPECT_TRUE(RunMeeting(4, 4));
  EXPECT_EQ(CThreadPool::GetWorkerCount(), 3);

  // Down to two: the surplus workers stop at once, and a run uses two threads.
  EXPECT_EQ(CThreadPool::SetThreadCount(2), 4);
  EXPECT_LE(CThreadPool::GetWorkerCount(), 1);
  EXPECT_TRUE(RunMeeting(8, 2));
  EXPECT_EQ(CThreadPool::GetWorkerCount(), 1);

  // One: no workers, every task on the caller's thread.
  EXPECT_EQ(CThreadPool::SetThreadCount(1), 2);
  EXPECT_EQ(CThreadPool::GetWorkerCount(), 0);
  EXPECT_EQ(TasksElsewhere(8), 0);
  EXPECT_EQ(CThreadPool::GetWorkerCount(), 0);

  // Up again: the next run starts the workers.
  EXPECT_EQ(CThreadPool::SetThreadCount(3), 1);
  EXPECT_EQ(CThreadPool::GetThreadCount(), 3);
  EXPECT_TRUE(RunMeeting(3, 3));
  EXPECT_EQ(CThreadPool::GetWorkerCount(), 2);
}

// A task cannot wait for the workers of its own run: the change waits for the run's end.
TEST(ThreadPool, ResizeOrStopFromInsideATaskTakesEffectWhenTheRunEnds) {
  const struct {
    const char* name;
    void (*call)();
  } cases[] = {{"SetThreadCount(1)", [] { CThreadPool::SetThreadCount(1); }},
               {"Stop()", [] { CThreadPool::Stop(); }}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThreadCount count(3);
    Meeting meeting(3);
    std::atomic<int> met{0};
    CTOperation op;
    for (int i = 0; i < 3; ++i) {
      op.AddTask(new FunctionTask([&, call = c.call](int index) {
        if (index == 0) call();
        if (meeting.Arrive()) ++met;  // the run keeps its threads until it ends
      }));
    }
    op.runConcurrent();
    EXPECT_EQ(met, 3);
    EXPECT_EQ(CThreadPool::GetWorkerCount(), 0);
  }
}

TEST(ThreadPool, RefusesACountOutsideItsRange) {
  ThreadCount count(3);
  for (int bad : {-1, CThreadPool::kMaxThreads + 1}) {
    SCOPED_TRACE(bad);
    bool caught = false;
    try {
      CThreadPool::SetThreadCount(bad);
    } catch (const Exception& e) {
      caught = true;
      EXPECT_EQ(e.GetErrMessage(), "Error Message: Illegal input value");
    }
    EXPECT_TRUE(caught);
    EXPECT_EQ(CThreadPool::GetThreadCount(), 3);
  }
  EXPECT_EQ(CThreadPool::SetThreadCount(CThreadPool::kMaxThreads), 3);
}

// A count of 0 sets the default again, read anew: NDARRAY_THREADS when it is a whole number from
// 1 on, else the cores.
TEST(ThreadPool, DefaultComesFromTheEnvironmentOrTheCores) {
  const char* saved = std::getenv("NDARRAY_THREADS");
  const std::string savedValue = saved != nullptr ? saved : "";
  ThreadCount count(2);
  const struct {
    const char* value;
    int expected;
  } cases[] = {{"3", 3},     {"1", 1},     {"256", 256},   {"100000", CThreadPool::kMaxThreads},
               {"0", Cores()}, {"-2", Cores()}, {"4x", Cores()}, {"many", Cores()},
               {"", Cores()},  {nullptr, Cores()}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.value == nullptr ? "unset" : c.value);
    SetVariable(c.value);
    CThreadPool::SetThreadCount(0);
    EXPECT_EQ(CThreadPool::GetThreadCount(), c.expected);
  }
  SetVariable(saved != nullptr ? savedValue.c_str() : nullptr);
}
