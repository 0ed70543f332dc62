// Run: whatever the body throws reaches the host's error call as text, and a body that returns
// reaches it not at all.

#include <new>
#include <stdexcept>
#include <string>

#include "HostFixture.h"

namespace {

using ndmex_test::Host;

class ModuleRun : public Host {};
using ndmex_test::Reported;

TEST_F(ModuleRun, RunReportsEveryKindOfFailureWithItsText) {
  EXPECT_EQ(Reported([] {}), "");
  EXPECT_EQ(Reported([] { ndmex::Fail("A must be a real scalar"); }), "A must be a real scalar");
  EXPECT_EQ(Reported([] { Exception::Verify(false, "Dimension mismatch", __FILE__, __LINE__, 0); }),
            "Error Message: Dimension mismatch");
  EXPECT_EQ(Reported([] { throw std::bad_alloc(); }), ndmex::kOutOfMemoryText);
  EXPECT_EQ(Reported([] { throw std::runtime_error("from the host"); }), "from the host");
  EXPECT_EQ(Reported([] { throw 42; }), ndmex::kInternalErrorText);
  // The stand-in's own error, raised by a host call inside the body, keeps its text.
  EXPECT_EQ(Reported([] { _mx2nd_ErrMsgTxt("raised by the host"); }), "raised by the host");
}

TEST_F(ModuleRun, RunCutsATextLongerThanItsBuffer) {
  for (std::size_t length : {ndmex::kMessageCapacity - 1, ndmex::kMessageCapacity,
                             ndmex::kMessageCapacity + 100}) {
    const std::string text(length, 'x');
    EXPECT_EQ(Reported([&] { ndmex::Fail(text); }),
              text.substr(0, ndmex::kMessageCapacity - 1))
        << length;
    EXPECT_EQ(Reported([&] { throw std::runtime_error(text); }),
              text.substr(0, ndmex::kMessageCapacity - 1))
        << length;
  }
}

TEST_F(ModuleRun, RunLeavesOutputsMadeBeforeAFailureToTheCaller) {
  mxArray* out = nullptr;
  EXPECT_EQ(Reported([&] {
              out = ndmex::CreateArray(ndmex_test::Ext({2, 3}), ndmex::kDouble);
              ndmex::Fail("late refusal");
            }),
            "late refusal");
  ASSERT_NE(out, nullptr);  // the host frees plhs; here the test does
  _mx2nd_DestroyArray(out);
}

}  // namespace
