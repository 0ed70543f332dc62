/*
 * Checks how an Exception stores, copies and throws its text and code, and how the static Verify
 * and VerifyIPP checks build them from a failed condition or an IppStatus. Thrown() runs a failing
 * call and hands back a copy of what it threw, so the tables of cases can compare message and code
 * after the throw. The expected texts and codes are exact, so a change of wording, prefix or code
 * offset shows up here.
 */
#include <ndarray/Exception.h>

#include <cstring>
#include <functional>
#include <string>

#include <gtest/gtest.h>
#include <ipprt/ipprt.h>

namespace {

// Runs a call that must throw and returns what it threw.
Exception Thrown(const std::function<void()>& call) {
  try {
    call();
  } catch (const Exception& e) {
    return e;
  }
  // ADD_FAILURE is not fatal, so it may be used in a function that returns a value. The
  // placeholder text and code -1 then let the caller go on and fail its own comparisons.
  ADD_FAILURE() << "no Exception was thrown";
  return Exception("nothing thrown", -1);
}

}  // namespace

TEST(Exception, ConstructionKeepsTextAndCode) {
  struct Case {
    const char* text;
    int code;
    const char* message;
  };
  // Null text becomes the default message while empty text stays empty, so the two must not be
  // treated alike.
  const Case cases[] = {
      {nullptr, 0, "Unknown Error"},
      {"", 7, ""},
      {"Null pointer", -3, "Null pointer"},
  };
  for (const Case& c : cases) {
    const Exception e(c.text, c.code);
    EXPECT_EQ(e.GetErrMessage(), c.message);
    EXPECT_EQ(e.GetErrMessageLength(), std::strlen(c.message));
    EXPECT_EQ(e.GetErrCode(), c.code);
  }
  const Exception byDefault;
  EXPECT_EQ(byDefault.GetErrMessage(), "Unknown Error");
  EXPECT_EQ(byDefault.GetErrMessageLength(), 13u);
  EXPECT_EQ(byDefault.GetErrCode(), 0);
}

TEST(Exception, CopiesAndSettersReplaceBothFields) {
  Exception original("first", 1);
  Exception copy(original);
  Exception assigned;
  // Binding the result checks that assignment returns the assigned object itself and not a copy.
  Exception& result = (assigned = original);
  EXPECT_EQ(&result, &assigned);
  // Changing the original only after both copies exist would expose any text shared with them.
  original.SetMessage("second");
  original.SetErrCode(2);
  for (const Exception* e : {&copy, &assigned}) {
    EXPECT_EQ(e->GetErrMessage(), "first");
    EXPECT_EQ(e->GetErrCode(), 1);
  }
  EXPECT_EQ(original.GetErrMessage(), "second");
  EXPECT_EQ(original.GetErrCode(), 2);
}

TEST(Exception, GetErrMessageWritesMessageAndTerminatorOnly) {
  const Exception e("Sizes mismatch", 0);
  char buffer[32];
  // The filler makes the first byte past the terminator visible: with 14 characters, buffer[14] is
  // the terminator and buffer[15] must still be '#'.
  std::memset(buffer, '#', sizeof buffer);
  e.GetErrMessage(buffer);
  const std::size_t length = e.GetErrMessageLength();
  EXPECT_STREQ(buffer, "Sizes mismatch");
  EXPECT_EQ(buffer[length], '\0');
  EXPECT_EQ(buffer[length + 1], '#');
}

TEST(Exception, ThrowThrowsAnIndependentCopy) {
  Exception origin("before", 5);
  try {
    origin.Throw();
  } catch (Exception& caught) {
    EXPECT_NE(&caught, &origin);
    origin.SetMessage("after");
    EXPECT_EQ(caught.GetErrMessage(), "before");
    EXPECT_EQ(caught.GetErrCode(), 5);
    // Leaving here skips the FAIL below, which is reached only if Throw() comes back.
    return;
  }
  FAIL() << "Throw() returned";
}

TEST(Exception, VerifyReturnsTrueWhenConditionHolds) {
  EXPECT_TRUE(Exception::Verify(true, "unused", 3));
  EXPECT_TRUE(Exception::Verify(true, "unused", "unused", 3));
  EXPECT_TRUE(Exception::Verify(true, "unused", "TOperation", 27, 0));
}

TEST(Exception, VerifyFormsShapeTheMessage) {
  struct Case {
    const char* form;
    std::function<void()> call;
    const char* message;
    int code;
  };
  // Only the five-argument form adds the prefix; the name and line it is given must not show up in
  // the message.
  const Case cases[] = {
      {"three arguments: text unchanged",
       [] { Exception::Verify(false, "Null pointer", 4); }, "Null pointer", 4},
      {"four arguments: second text unchanged",
       [] { Exception::Verify(false, "ignored", "Sizes mismatch", 9); }, "Sizes mismatch", 9},
      {"five arguments: prefix, file and line hidden",
       [] { Exception::Verify(false, "Null pointer", "TOperation", 27, 0); },
       "Error Message: Null pointer", 0},
      {"five arguments: caller's own code",
       [] { Exception::Verify(false, "Region size error", "Memalloc", 1, 42); },
       "Error Message: Region size error", 42},
      {"five arguments: empty text", [] { Exception::Verify(false, "", "f", 1, 0); },
       "Error Message: ", 0},
  };
  for (const Case& c : cases) {
    SCOPED_TRACE(c.form);
    const Exception e = Thrown(c.call);
    EXPECT_EQ(e.GetErrMessage(), c.message);
    EXPECT_EQ(e.GetErrCode(), c.code);
  }
}

TEST(Exception, VerifyCutsOverlongTextAtItsBuffer) {
  const std::string prefix = "Error Message: ";
  struct Case {
    std::size_t textLength;
    std::size_t keptLength;
  };
  // 1008 characters of text fill the 1024-byte buffer with the prefix and the terminator.
  const Case cases[] = {{1007, 1007}, {1008, 1008}, {1009, 1008}, {5000, 1008}};
  for (const Case& c : cases) {
    SCOPED_TRACE(c.textLength);
    const std::string text(c.textLength, 'x');
    const Exception e = Thrown([&] { Exception::Verify(false, text.c_str(), "f", 1, 0); });
    // With 1009 characters the prefix takes 15 bytes and the terminator one, so 1024 - 16 = 1008
    // are kept and the last is dropped.
    EXPECT_EQ(e.GetErrMessage(), prefix + std::string(c.keptLength, 'x'));
  }
}

TEST(Exception, VerifyIPPAcceptsSuccessAndNoIntersectionWarnings) {
  for (IppStatus status : {ippStsNoErr, ippStsNoIntersectionRoi, ippStsNoIntersectionQuad}) {
    EXPECT_TRUE(Exception::VerifyIPP(status, "Memalloc", 10)) << status;
    EXPECT_TRUE(Exception::VerifyIPP(status, "Memalloc")) << status;
  }
}

TEST(Exception, VerifyIPPThrowsStatusTextWithOffsetCode) {
  // Positive statuses outside the accepted warnings are failures too, not only the negative ones.
  const IppStatus statuses[] = {1, 28, 31, ippStsMemAllocErr, ippStsSizeErr, ippStsNullPtrErr, -1};
  for (IppStatus status : statuses) {
    SCOPED_TRACE(status);
    const std::string message = std::string("Error Message: ") + ippGetStatusString(status);
    for (const Exception& e : {Thrown([&] { Exception::VerifyIPP(status, "Memalloc", 10); }),
                               Thrown([&] { Exception::VerifyIPP(status, "Memalloc"); })}) {
      EXPECT_EQ(e.GetErrMessage(), message);
      EXPECT_EQ(e.GetErrCode(), 100000 + status);
    }
  }
  // Fixed numbers check the offset without the formula above: 100000 - 9 = 99991.
  EXPECT_EQ(Thrown([] { Exception::VerifyIPP(-9, "Memalloc", 1); }).GetErrCode(), 99991);
  EXPECT_EQ(Thrown([] { Exception::VerifyIPP(1, "Memalloc", 1); }).GetErrCode(), 100001);
}
