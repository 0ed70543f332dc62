// Only the thread that entered Run calls the host: the toolkit's helpers refuse a call from a
// concurrent run's worker (the check is on in the tests' build), and the run's caller reports the
// refusal through the host. These tests also run under ThreadSanitizer.

#include <atomic>
#include <chrono>
#include <functional>
#include <string>
#include <thread>
#include <utility>

#include "HostFixture.h"

namespace {

using ndmex_test::Host;
using ndmex_test::Owned;
using ndmex_test::Reported;

class HostThread : public Host {};

// A task that calls `call` when it runs on a worker; the other task waits for it, so that the
// two run at the same time on two threads.
class OneOnAWorker : public CBlockThread {
public:
  OneOnAWorker(std::function<void()> call, std::atomic<int>& arrived)
      : m_call(std::move(call)), m_arrived(arrived) {}
  void RunBlock(int) override {
    ++m_arrived;
    for (int i = 0; i < 20000 && m_arrived < 2; ++i)
      std::this_thread::sleep_for(std::chrono::milliseconds(1));
    if (!ndmex::OnHostThread()) m_call();
  }

private:
  std::function<void()> m_call;
  std::atomic<int>& m_arrived;
};

// Runs `call` from a worker of a concurrent run inside Run; what Run reported.
std::string CalledFromAWorker(const std::function<void()>& call) {
  const int previous = CThreadPool::SetThreadCount(2);
  std::atomic<int> arrived{0};
  const std::string reported = Reported([&] {
    CTOperation op;
    op.AddTask(new OneOnAWorker(call, arrived));
    op.AddTask(new OneOnAWorker(call, arrived));
    op.runConcurrent();
  });
  CThreadPool::SetThreadCount(previous);
  return reported;
}

}  // namespace

TEST_F(HostThread, HelpersThatCallTheHostRefuseAWorkerAndRunReportsIt) {
  Owned input(ndmex_test::Numeric({3, 4}, ndmex::kDouble));
  const mxArray* a = input.array;
  const struct {
    const char* name;
    std::function<void()> call;
  } cases[] = {
      {"Data", [a] { (void)ndmex::Data<double>(a); }},
      {"NumElements", [a] { (void)ndmex::NumElements(a, "A"); }},
      {"Extents", [a] { (void)ndmex::Extents(a, "A"); }},
      {"IsRealNonSparse", [a] { (void)ndmex::IsRealNonSparse(a, {ndmex::kDouble}); }},
      {"SameSizeAndClass", [a] { (void)ndmex::SameSizeAndClass(a, a); }},
      {"ClassName", [a] { (void)ndmex::ClassName(a); }},
      {"ScalarValue", [a] { (void)ndmex::ScalarValue(a, "A"); }},
      {"CreateArray", [] { (void)ndmex::CreateArray(ndmex_test::Ext({2, 2}), ndmex::kDouble); }},
      {"CreateArrayLike", [a] { (void)ndmex::CreateArrayLike(a, ndmex::kDouble); }},
      {"CreateOutputLike", [a] { (void)ndmex::CreateOutputLike(a, ndmex::kDouble); }},
  };
  for (const auto& c : cases) {
    SCOPED_TRACE(c.name);
    EXPECT_EQ(CalledFromAWorker(c.call), ndmex::kWorkerThreadText);
  }
}

TEST_F(HostThread, RunMarksItsThreadForItsLengthOnly) {
  // Asks another thread whether it may call the host.
  const auto elsewhere = [] {
    bool allowed = false;
    std::thread other([&] { allowed = ndmex::OnHostThread(); });
    other.join();
    return allowed;
  };
  EXPECT_TRUE(elsewhere()) << "no Run active: any thread";
  EXPECT_EQ(Reported([&] {
              EXPECT_TRUE(ndmex::OnHostThread());
              EXPECT_FALSE(elsewhere());
              // A nested Run keeps the mark, and leaves it in place when it ends.
              ndmex::Run([&] { EXPECT_FALSE(elsewhere()); });
              EXPECT_FALSE(elsewhere());
              ndmex::Fail("done");
            }),
            "done");
  EXPECT_TRUE(elsewhere()) << "the mark ends with Run, also when it fails";
}
