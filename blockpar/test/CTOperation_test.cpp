#include <blockpar/blockpar.h>

#include <algorithm>
#include <functional>
#include <stdexcept>
#include <string>
#include <utility>
#include <vector>

#include <gmock/gmock.h>
#include <gtest/gtest.h>

using ::testing::ElementsAre;
using ::testing::IsEmpty;

namespace {

// Everything the tasks and operations of a test do, in order: "a@1" is task a run with index 1,
// "~a" its deletion, "finalize" and "clear" the operation's overridden hooks.
using Journal = std::vector<std::string>;

class LoggingTask : public CBlockThread {
public:
  LoggingTask(Journal& journal, std::string name, std::function<void(int)> action = {})
      : m_journal(journal), m_name(std::move(name)), m_action(std::move(action)) {}
  ~LoggingTask() override { m_journal.push_back("~" + m_name); }
  void RunBlock(int index) override {
    m_journal.push_back(m_name + "@" + std::to_string(index));
    if (m_action) m_action(index);
  }

private:
  Journal& m_journal;
  std::string m_name;
  std::function<void(int)> m_action;
};

// Records its hooks; Clear still deletes the tasks through the base.
class LoggingOperation : public CTOperation {
public:
  explicit LoggingOperation(Journal& journal) : m_journal(journal) {}
  void Finalize() override { m_journal.push_back("finalize"); }
  void Clear() override {
    m_journal.push_back("clear");
    CTOperation::Clear();
  }

private:
  Journal& m_journal;
};

long Count(const Journal& journal, const std::string& entry) {
  return std::count(journal.begin(), journal.end(), entry);
}

}  // namespace

TEST(CTOperation, NewOperationIsThreadedAndRunsOnlyFinalize) {
  Journal journal;
  LoggingOperation op(journal);
  EXPECT_TRUE(op.GetThreading());
  EXPECT_EQ(op.GetThreadsNum(), 0);
  op.run();
  EXPECT_THAT(journal, ElementsAre("finalize"));
}

TEST(CTOperation, RunCallsTasksInOrderWithTheirPositionsThenFinalizeOnEveryRun) {
  // The threading switch is only stored: both settings run the same calls on this thread.
  for (bool threading : {true, false}) {
    SCOPED_TRACE(threading);
    Journal journal;
    {
      LoggingOperation op(journal);
      op.SetThreading(threading);
      EXPECT_EQ(op.GetThreading(), threading);
      for (const char* name : {"a", "b", "c"}) op.AddTask(new LoggingTask(journal, name));
      EXPECT_EQ(op.GetThreadsNum(), 3);
      op.run();
      op.run();
      EXPECT_THAT(journal, ElementsAre("a@0", "b@1", "c@2", "finalize",  //
                                       "a@0", "b@1", "c@2", "finalize"));
      journal.clear();
    }
    EXPECT_THAT(journal, ElementsAre("~a", "~b", "~c"));
  }
}

TEST(CTOperation, TaskAddedDuringRunIsCountedAtOnceAndRunsOnTheNextRun) {
  Journal journal;
  LoggingOperation op(journal);
  int countSeenByAdder = -1;
  op.AddTask(new LoggingTask(journal, "a"));
  op.AddTask(new LoggingTask(journal, "b", [&](int) {
    if (countSeenByAdder < 0) {
      op.AddTask(new LoggingTask(journal, "d"));
      countSeenByAdder = op.GetThreadsNum();
    }
  }));
  op.AddTask(new LoggingTask(journal, "c"));

  op.run();
  EXPECT_EQ(countSeenByAdder, 4);
  EXPECT_THAT(journal, ElementsAre("a@0", "b@1", "c@2", "finalize"));
  journal.clear();
  op.run();
  EXPECT_THAT(journal, ElementsAre("a@0", "b@1", "c@2", "d@3", "finalize"));
}

TEST(CTOperation, ThrowingTaskSkipsLaterTasksAndFinalize) {
  Journal journal;
  {
    LoggingOperation op(journal);
    op.AddTask(new LoggingTask(journal, "a"));
    op.AddTask(new LoggingTask(journal, "b", [](int) { throw std::runtime_error("block failed"); }));
    op.AddTask(new LoggingTask(journal, "c"));
    EXPECT_THROW(
        try { op.run(); } catch (const std::runtime_error& e) {
          EXPECT_STREQ(e.what(), "block failed");
          throw;
        },
        std::runtime_error);
    EXPECT_THAT(journal, ElementsAre("a@0", "b@1"));
    EXPECT_EQ(op.GetThreadsNum(), 3);
    journal.clear();
  }
  // A failed run hands nothing back: the operation still deletes all of its tasks.
  EXPECT_THAT(journal, ElementsAre("~a", "~b", "~c"));
}

TEST(CTOperation, EmptyReachesOverriddenClearWhichDeletesAndEmptiesTheList) {
  Journal journal;
  LoggingOperation op(journal);
  op.AddTask(new LoggingTask(journal, "a"));
  op.AddTask(nullptr);  // null entries are skipped when deleting
  op.AddTask(new LoggingTask(journal, "b"));
  op.Empty();
  EXPECT_THAT(journal, ElementsAre("clear", "~a", "~b"));
  EXPECT_EQ(op.GetThreadsNum(), 0);

  // The deleted tasks are gone for good: not run, not deleted again by a second Clear.
  journal.clear();
  op.run();
  op.Clear();
  EXPECT_THAT(journal, ElementsAre("finalize", "clear"));

  // The list stays usable after Clear.
  journal.clear();
  op.AddTask(new LoggingTask(journal, "c"));
  op.run();
  EXPECT_THAT(journal, ElementsAre("c@0", "finalize"));
}

TEST(CTOperation, CopiesShareOneListWhoseTasksAreDeletedOnceAfterTheLastCopy) {
  // Either copy may be the last one to go.
  for (bool sourceOutlivesCopy : {true, false}) {
    SCOPED_TRACE(sourceOutlivesCopy);
    Journal journal;
    auto* source = new CTOperation;
    source->AddTask(new LoggingTask(journal, "a"));
    source->SetThreading(false);
    auto* copy = new CTOperation(*source);
    EXPECT_FALSE(copy->GetThreading());
    copy->AddTask(new LoggingTask(journal, "b"));
    EXPECT_EQ(source->GetThreadsNum(), 2);
    source->run();
    EXPECT_THAT(journal, ElementsAre("a@0", "b@1"));

    journal.clear();
    CTOperation* first = sourceOutlivesCopy ? copy : source;
    CTOperation* last = sourceOutlivesCopy ? source : copy;
    delete first;
    EXPECT_THAT(journal, IsEmpty());
    last->run();
    EXPECT_THAT(journal, ElementsAre("a@0", "b@1"));
    journal.clear();
    delete last;
    EXPECT_THAT(journal, ElementsAre("~a", "~b"));
  }
}

TEST(CTOperation, AssignmentGivesUpTheTargetsOwnList) {
  Journal journal;
  CTOperation source;
  source.AddTask(new LoggingTask(journal, "s"));
  {
    CTOperation target;
    target.AddTask(new LoggingTask(journal, "t"));
    target = source;
    // The target was the last holder of its list, so its task goes now, once.
    EXPECT_THAT(journal, ElementsAre("~t"));
    EXPECT_EQ(target.GetThreadsNum(), 1);
    journal.clear();
    target.run();
    EXPECT_THAT(journal, ElementsAre("s@0"));
    journal.clear();
  }
  // The source still holds the shared list.
  EXPECT_THAT(journal, IsEmpty());
  source.run();
  EXPECT_THAT(journal, ElementsAre("s@0"));
}

TEST(CTOperation, AssignmentKeepsAListStillHeldByAnotherCopy) {
  Journal journal;
  CTOperation source;
  CTOperation target;
  target.AddTask(new LoggingTask(journal, "t"));
  {
    CTOperation keeper(target);
    target = source;
    EXPECT_THAT(journal, IsEmpty());
    EXPECT_EQ(target.GetThreadsNum(), 0);
    CTOperation& alias = keeper;
    keeper = alias;  // self-assignment keeps the list
    keeper.run();
    EXPECT_THAT(journal, ElementsAre("t@0"));
    journal.clear();
  }
  EXPECT_THAT(journal, ElementsAre("~t"));
}

TEST(CTOperation, ClearThroughOneCopyEmptiesTheSharedListForAll) {
  Journal journal;
  {
    LoggingOperation op(journal);
    op.AddTask(new LoggingTask(journal, "a"));
    CTOperation copy(op);
    copy.Clear();
    EXPECT_THAT(journal, ElementsAre("~a"));
    EXPECT_EQ(op.GetThreadsNum(), 0);
    journal.clear();
    op.run();
    EXPECT_THAT(journal, ElementsAre("finalize"));
    journal.clear();
  }
  EXPECT_THAT(journal, IsEmpty());
}

// A null entry used to be called like a task by run().
TEST(CTOperation, NullEntryIsSkippedByRunAndKeepsItsPosition) {
  Journal journal;
  LoggingOperation op(journal);
  op.AddTask(new LoggingTask(journal, "a"));
  op.AddTask(nullptr);
  op.AddTask(new LoggingTask(journal, "c"));
  op.run();
  EXPECT_THAT(journal, ElementsAre("a@0", "c@2", "finalize"));
  EXPECT_EQ(op.GetThreadsNum(), 3);
}

// A task that clears its own operation while it runs used to leave run() reading entries past the
// end of the emptied list.
TEST(CTOperation, ClearFromInsideRunDoesNotReadPastTheList) {
  Journal journal;
  LoggingOperation op(journal);
  op.AddTask(new LoggingTask(journal, "a", [&](int) { op.Empty(); }));
  op.AddTask(new LoggingTask(journal, "b"));
  op.run();
  EXPECT_THAT(journal, ElementsAre("a@0", "clear", "~a", "~b", "finalize"));
  EXPECT_EQ(op.GetThreadsNum(), 0);
}

TEST(CTOperation, EveryTaskIsDeletedExactlyOnceAcrossCopiesAssignmentsAndClear) {
  Journal journal;
  {
    CTOperation a;
    a.AddTask(new LoggingTask(journal, "a1"));
    CTOperation b(a);
    b.AddTask(new LoggingTask(journal, "a2"));
    CTOperation c;
    c.AddTask(new LoggingTask(journal, "c1"));
    CTOperation d(c);
    c = a;   // c1 still held by d
    d = c;   // c1's list loses its last holder
    b.Clear();
    b.AddTask(new LoggingTask(journal, "a3"));
    a = CTOperation(d);
  }
  for (const char* task : {"a1", "a2", "a3", "c1"})
    EXPECT_EQ(Count(journal, "~" + std::string(task)), 1) << task;
}
