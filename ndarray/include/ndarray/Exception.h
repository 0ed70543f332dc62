#ifndef NDARRAY_EXCEPTION_H
#define NDARRAY_EXCEPTION_H

#include <cstdint>
#include <string>

#include <ipprt/ippTypes.h>
#include <ndarray/ndarray_export.h>

/// The one error type of the library: a message and a signed code, thrown by value.
///
/// Checks are written as `Exception::Verify(condition, "text", __FILE__, __LINE__, 0)`; a check that
/// holds costs a call, one test and a return, and the message is formatted only when it fails. The
/// thrown message is "Error Message: " followed by the text, with code 0. Runtime statuses go
/// through `VerifyIPP`, which accepts 0 and the two no-intersection warnings and throws the
/// runtime's status text with the code 100000 + status for everything else.
///
///     try { array.SetRoi(starts, sizes); }
///     catch (const Exception& e) { report(e.GetErrMessage(), e.GetErrCode()); }
class NDARRAY_API Exception {
public:
  /// An exception with the message as given ("Unknown Error" for null) and the code.
  Exception(const char* message = nullptr, int code = 0);
  /// A copy of the message and code.
  Exception(const Exception& other);
  /// Copies the message and code.
  Exception& operator=(const Exception& other);

  /// Throws a copy of this object; the object itself may be destroyed while the copy travels.
  [[noreturn]] virtual void Throw();
  virtual ~Exception();
  /// Replaces the message.
  virtual void SetMessage(const std::string& message);
  /// Replaces the code.
  virtual void SetErrCode(int code);
  /// The message.
  virtual std::string GetErrMessage() const;
  /// The code: 0 for a failed check, 100000 + status for a runtime failure.
  virtual int GetErrCode() const;

  /// Copies the message and its terminating zero; `buffer` holds GetErrMessageLength() + 1 bytes.
  void GetErrMessage(char* buffer) const;
  /// Length of the message in bytes, without a terminating zero.
  std::uint64_t GetErrMessageLength() const;

  /// Throws Exception(message, code), message unchanged, when the condition is false.
  static bool Verify(bool condition, const char* message, int code);
  /// Throws "Error Message: <text>" with the code when the condition is false; file and line are
  /// accepted for the call sites' benefit and shown nowhere. A text over 1008 characters is cut.
  static bool Verify(bool condition, const char* text, const char* file, int line, int code);
  /// The same as the three-argument form with `message`; `unused` is not read.
  static bool Verify(bool condition, const char* unused, const char* message, int code);
  /// Accepts the statuses 0, 29 and 30 (success and the two no-intersection warnings); throws
  /// "Error Message: <status text>" with the code 100000 + status for any other.
  static bool VerifyIPP(IppStatus status, const char* file, int line);
  /// VerifyIPP without a line number.
  static bool VerifyIPP(IppStatus status, const char* file);

private:
  std::string message_;
  int code_;
};

#endif
