// CTOperation::runConcurrent: every task once, several at a time, failures and cancellation,
// nested and simultaneous runs. These tests also run under ThreadSanitizer (any report fails).

#include <algorithm>
#include <atomic>
#include <chrono>
#include <memory>
#include <mutex>
#include <set>
#include <stdexcept>
#include <string>
#include <thread>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include "ConcurrencySupport.h"

using ::testing::AnyOf;
using ::testing::ElementsAre;
using blockpar_test::FinalizingOperation;
using blockpar_test::FunctionTask;
using blockpar_test::Meeting;
using blockpar_test::ThreadCount;

namespace {

// An exception that counts its live objects, to show that the dropped ones are freed.
class TaskFailure : public std::runtime_error {
public:
  explicit TaskFailure(const std::string& text) : std::runtime_error(text) { ++live; }
  TaskFailure(const TaskFailure& other) : std::runtime_error(other) { ++live; }
  ~TaskFailure() override { --live; }
  static std::atomic<int> live;
};
std::atomic<int> TaskFailure::live{0};

}  // namespace

TEST(RunConcurrent, EveryTaskRunsOnceWithItsPositionThenFinalizeOnTheCallingThread) {
  const struct {
    int threads;
    int tasks;
  } cases[] = {{1, 50}, {2, 0}, {2, 1}, {2, 2}, {2, 1000}, {3, 7}, {8, 1000}};
  for (const auto& c : cases) {
    SCOPED_TRACE(std::to_string(c.threads) + " threads, " + std::to_string(c.tasks) + " tasks");
    ThreadCount count(c.threads);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<std::atomic<int>> runs(static_cast<std::size_t>(c.tasks));
    std::atomic<int> wrongPositions{0};
    int finalizes = 0;
    int runsSeenByFinalize = -1;
    FinalizingOperation op([&] {
      ++finalizes;
      EXPECT_EQ(std::this_thread::get_id(), caller);
      runsSeenByFinalize = 0;
      for (const auto& r : runs) runsSeenByFinalize += r.load();
    });
    // Every seventh entry is null: it keeps its position and is skipped.
    int expected = 0;
    for (int i = 0; i < c.tasks; ++i) {
      if (i % 7 == 3) {
        op.AddTask(nullptr);
        continue;
      }
      ++expected;
      op.AddTask(new FunctionTask([&runs, &wrongPositions, i](int index) {
        if (index != i) ++wrongPositions;
        ++runs[static_cast<std::size_t>(index)];
      }));
    }
    op.runConcurrent();
    EXPECT_EQ(finalizes, 1);
    EXPECT_EQ(runsSeenByFinalize, expected);
    EXPECT_EQ(wrongPositions, 0);
    for (int i = 0; i < c.tasks; ++i)
      EXPECT_EQ(runs[static_cast<std::size_t>(i)].load(), i % 7 == 3 ? 0 : 1) << i;
  }
}

TEST(RunConcurrent, TasksRunAtTheSameTimeOnAsManyThreadsAsTheCount) {
  for (int threads : {2, 4}) {
    SCOPED_TRACE(threads);
    ThreadCount count(threads);
    Meeting meeting(threads);
    std::mutex mutex;
    std::set<std::thread::id> seen;
    std::atomic<int> met{0};
    CTOperation op;
    for (int i = 0; i < threads; ++i) {
      op.AddTask(new FunctionTask([&](int) {
        if (meeting.Arrive()) ++met;
        std::lock_guard<std::mutex> lock(mutex);
        seen.insert(std::this_thread::get_id());
      }));
    }
    op.runConcurrent();
    EXPECT_EQ(met, threads);
    EXPECT_EQ(seen.size(), static_cast<std::size_t>(threads));
    EXPECT_EQ(seen.count(std::this_thread::get_id()), 1u) << "the caller runs tasks too";
  }
}

TEST(RunConcurrent, SequentialWhenTheSwitchIsOffOrTheCountIsOne) {
  const struct {
    const char* name;
    bool threading;
    int threads;
  } cases[] = {{"switch off", false, 4}, {"one thread", true, 1}};
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    ThreadCount count(c.threads);
    const std::thread::id caller = std::this_thread::get_id();
    std::vector<int> order;
    std::atomic<int> elsewhere{0};
    CTOperation op;
    op.SetThreading(c.threading);
    for (int i = 0; i < 5; ++i) {
      op.AddTask(new FunctionTask([&](int index) {
        if (std::this_thread::get_id() != caller) ++elsewhere;
        order.push_back(index);
      }));
    }
    op.runConcurrent();
    EXPECT_THAT(order, ElementsAre(0, 1, 2, 3, 4));
    EXPECT_EQ(elsewhere, 0);
  }
}

// Four tasks throw at once; the run waits for a slow fifth, rethrows one of the four, frees the
// others, skips the later tasks and does not call Finalize. (The slow task gives the throwing
// threads 100 ms to record their failure; a later task that still starts takes 1 ms.)
TEST(RunConcurrent, FirstExceptionIsRethrownOnceRunningTasksHaveFinished) {
  ThreadCount count(5);
  Meeting meeting(5);
  std::atomic<bool> slowFinished{false};
  std::atomic<int> laterRuns{0};
  bool finalized = false;
  {
    FinalizingOperation op([&] { finalized = true; });
    for (int i = 0; i < 4; ++i) {
      op.AddTask(new FunctionTask([&](int index) {
        meeting.Arrive();
        throw TaskFailure("task " + std::to_string(index));
      }));
    }
    op.AddTask(new FunctionTask([&](int) {
      meeting.Arrive();
      std::this_thread::sleep_for(std::chrono::milliseconds(100));
      slowFinished = true;
    }));
    for (int i = 0; i < 100; ++i) {
      op.AddTask(new FunctionTask([&](int) {
        ++laterRuns;
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
      }));
    }

    bool caught = false;
    try {
      op.runConcurrent();
    } catch (const TaskFailure& e) {
      caught = true;
      EXPECT_TRUE(slowFinished) << "rethrown before a running task had finished";
      EXPECT_THAT(std::string(e.what()), AnyOf("task 0", "task 1", "task 2", "task 3"));
    }
    EXPECT_TRUE(caught);
    EXPECT_LT(laterRuns, 10);
    EXPECT_FALSE(finalized);
    EXPECT_EQ(TaskFailure::live, 0);
    // The operation is whole and runs again.
    op.Clear();
    std::atomic<int> again{0};
    op.AddTask(new FunctionTask([&](int) { ++again; }));
    op.AddTask(new FunctionTask([&](int) { ++again; }));
    op.runConcurrent();
    EXPECT_EQ(again, 2);
    EXPECT_TRUE(finalized);
  }
}

// A task throws while the other thread works through many slow tasks: those not yet started are
// skipped. (A thread would have to stall for a second between the throw and its record for this
// test to see half of the tasks run.)
TEST(RunConcurrent, ExceptionCancelsTasksNotYetStarted) {
  ThreadCount count(2);
  constexpr int kTasks = 2000;
  Meeting meeting(2);
  std::atomic<int> started{0};
  CTOperation op;
  op.AddTask(new FunctionTask([&](int) {
    meeting.Arrive();
    throw std::runtime_error("cancel");
  }));
  op.AddTask(new FunctionTask([&](int) { meeting.Arrive(); }));
  for (int i = 2; i < kTasks; ++i) {
    op.AddTask(new FunctionTask([&](int) {
      ++started;
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
  }
  EXPECT_THROW(op.runConcurrent(), std::runtime_error);
  EXPECT_LT(started, kTasks / 2);
  // Nothing of the run goes on after it has returned.
  const int atReturn = started;
  std::this_thread::sleep_for(std::chrono::milliseconds(20));
  EXPECT_EQ(started, atReturn);
}

TEST(RunConcurrent, SharedErrorCodeKeepsTheFirstOfSimultaneousFailures) {
  ThreadCount count(4);
  for (int round = 0; round < 20; ++round) {
    SCOPED_TRACE(round);
    Meeting meeting(4);
    CTOp status;
    std::atomic<int> winners{0};
    std::atomic<int> winningCode{0};
    CTOperation op;
    for (int i = 0; i < 4; ++i) {
      op.AddTask(new FunctionTask([&, status](int index) mutable {
        meeting.Arrive();
        if (status.SetFirstErrorCode(index + 1)) {
          ++winners;
          winningCode = index + 1;
        }
        (void)status.GetErrorCode();
      }));
    }
    // Later tasks see the failure and skip their work, as the modules' tasks do.
    std::atomic<int> worked{0};
    for (int i = 0; i < 50; ++i) {
      op.AddTask(new FunctionTask([&, status](int) {
        if (status.GetErrorCode() == 0) ++worked;
      }));
    }
    op.runConcurrent();
    EXPECT_EQ(winners, 1);
    EXPECT_EQ(status.GetErrorCode(), winningCode);
    EXPECT_EQ(worked, 0);
  }
}

TEST(RunConcurrent, RunStartedFromInsideATaskRunsInlineOnThatThread) {
  ThreadCount count(2);
  Meeting meeting(2);
  std::mutex mutex;
  std::vector<std::string> inner;  // "outer index/inner index" where the thread matched
  std::atomic<int> innerFinalizes{0};
  CTOperation outer;
  for (int i = 0; i < 2; ++i) {
    outer.AddTask(new FunctionTask([&](int outerIndex) {
      meeting.Arrive();  // both threads are inside the outer run
      const std::thread::id here = std::this_thread::get_id();
      FinalizingOperation nested([&] { ++innerFinalizes; });
      for (int k = 0; k < 3; ++k) {
        nested.AddTask(new FunctionTask([&, outerIndex, here](int index) {
          std::lock_guard<std::mutex> lock(mutex);
          if (std::this_thread::get_id() == here)
            inner.push_back(std::to_string(outerIndex) + "/" + std::to_string(index));
        }));
      }
      nested.runConcurrent();
    }));
  }
  outer.runConcurrent();
  EXPECT_EQ(innerFinalizes, 2);
  std::vector<std::string> sorted(inner);
  std::sort(sorted.begin(), sorted.end());
  EXPECT_THAT(sorted, ElementsAre("0/0", "0/1", "0/2", "1/0", "1/1", "1/2"));
}

// While one thread's run holds the pool, a run from a second thread runs on that thread alone.
TEST(RunConcurrent, SimultaneousRunFromAnotherThreadRunsOnThatThread) {
  ThreadCount count(2);
  std::atomic<bool> secondDone{false};
  std::atomic<bool> secondStarted{false};
  std::vector<int> secondOrder;
  std::atomic<int> secondElsewhere{0};
  std::thread::id secondThread;
  CTOperation first;
  for (int i = 0; i < 2; ++i) {
    first.AddTask(new FunctionTask([&](int) {
      // Hold the pool until the other thread's run has ended (or give up after 20 s).
      secondStarted = true;
      for (int waited = 0; !secondDone && waited < 20000; ++waited)
        std::this_thread::sleep_for(std::chrono::milliseconds(1));
    }));
  }
  std::thread other([&] {
    while (!secondStarted) std::this_thread::yield();
    secondThread = std::this_thread::get_id();
    CTOperation second;
    for (int i = 0; i < 4; ++i) {
      second.AddTask(new FunctionTask([&](int index) {
        if (std::this_thread::get_id() != secondThread) ++secondElsewhere;
        secondOrder.push_back(index);
      }));
    }
    second.runConcurrent();
    secondDone = true;
  });
  first.runConcurrent();
  other.join();
  EXPECT_TRUE(secondDone);
  EXPECT_THAT(secondOrder, ElementsAre(0, 1, 2, 3));
  EXPECT_EQ(secondElsewhere, 0);
}
