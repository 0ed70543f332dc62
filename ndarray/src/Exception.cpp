/*
 * Carries an error message with a code and turns failed checks into throws. The Verify and
 * VerifyIPP overloads that take a file format the text behind a prefix, then hand it to the
 * three-argument Verify, which builds the exception and throws it. File and line are accepted but
 * never reach the message.
 */
#include <ndarray/Exception.h>

#include <cstdio>
#include <cstring>

#include <ipprt/ipprt.h>

namespace {
// Every formatted message fits this buffer: the prefix and at most 1008 characters of text.
constexpr std::size_t kMessageBufferSize = 1024;
}  // namespace

Exception::Exception(const char* message, int code)
    : message_(message != nullptr ? message : "Unknown Error"), code_(code) {}

Exception::Exception(const Exception& other) = default;

Exception& Exception::operator=(const Exception& other) = default;

Exception::~Exception() = default;

void Exception::Throw() {
  // Throws a copy, so the object it is called on may be a local, as in Verify.
  throw Exception(*this);
}

void Exception::SetMessage(const std::string& message) { message_ = message; }

void Exception::SetErrCode(int code) { code_ = code; }

std::string Exception::GetErrMessage() const { return message_; }

int Exception::GetErrCode() const { return code_; }

void Exception::GetErrMessage(char* buffer) const {
  // The terminator is copied too: the caller's buffer needs GetErrMessageLength() + 1 bytes.
  std::memcpy(buffer, message_.c_str(), message_.size() + 1);
}

std::uint64_t Exception::GetErrMessageLength() const { return message_.size(); }

bool Exception::Verify(bool condition, const char* message, int code) {
  if (!condition) {
    Exception error(message, code);
    error.Throw();
  }
  return true;
}

bool Exception::Verify(bool condition, const char* text, const char* /*file*/, int /*line*/,
                       int code) {
  if (condition) return true;
  char buffer[kMessageBufferSize];
  // snprintf cuts an over-long text at the buffer and always terminates it.
  static_cast<void>(
      std::snprintf(buffer, sizeof buffer, "Error Message: %s", text != nullptr ? text : ""));
  // The exception copies the text into its own string, so the stack buffer may go during
  // unwinding.
  return Verify(false, buffer, code);
}

bool Exception::Verify(bool condition, const char* /*unused*/, const char* message, int code) {
  return Verify(condition, message, code);
}

bool Exception::VerifyIPP(IppStatus status, const char* /*file*/, int /*line*/) {
  // Only these three statuses pass; other IPP warnings, though positive, throw like errors.
  if (status == ippStsNoErr || status == ippStsNoIntersectionRoi ||
      status == ippStsNoIntersectionQuad)
    return true;
  char buffer[kMessageBufferSize];
  static_cast<void>(
      std::snprintf(buffer, sizeof buffer, "Error Message: %s", ippGetStatusString(status)));
  // The status is recoverable from the code by subtracting 100000: status -8 gives 99992.
  return Verify(false, buffer, 100000 + status);
}

bool Exception::VerifyIPP(IppStatus status, const char* file) { return VerifyIPP(status, file, -1); }
