#ifndef NDMEX_RUN_H
#define NDMEX_RUN_H

// The module boundary: one place that turns every failure into the host's error. A C++ exception
// that leaves mexFunction ends the host process, so a module's whole body runs inside Run. The
// thread that enters Run is the one thread that may call the host (HostThread.h).
//
//     void mexFunction(int nlhs, mxArray** plhs, int nrhs, const mxArray** prhs) {
//       ndmex::Run([&] {
//         ndmex::CheckArgCount(nrhs, 1, 1, nlhs, 1);
//         ...                                        // anything here may throw
//       });
//     }
//
// Cost: a try block around the body; the texts are copied only on failure.

#include <cstddef>
#include <cstdint>
#include <cstring>
#include <exception>
#include <new>
#include <string>

#include <mxbridge/mxbridge.h>
#include <ndarray/Exception.h>
#include <ndmex/HostThread.h>

namespace ndmex {

/// The text reported for a failed allocation.
constexpr const char* kOutOfMemoryText = "out of memory";
/// The text reported for a failure that carries no text (an exception of no std type).
constexpr const char* kInternalErrorText = "internal error";

/// Longest message passed to the host, terminating zero included; longer texts are cut.
constexpr std::size_t kMessageCapacity = 2048;

/// Throws what Run reports with exactly `text` (code 0): the way a module refuses its arguments.
[[noreturn]] inline void Fail(const std::string& text) { throw Exception(text.c_str(), 0); }

namespace detail {

inline void CopyText(const char* text, char (&buffer)[kMessageCapacity]) {
  std::size_t length = std::strlen(text);
  if (length >= kMessageCapacity) length = kMessageCapacity - 1;
  std::memcpy(buffer, text, length);
  buffer[length] = '\0';
}

}  // namespace detail

/// Runs the module's body and reports its failure through the host's error call:
/// - `Exception`: its exact message (a check's "Error Message: ..." text, or Fail's text);
/// - `std::bad_alloc`: kOutOfMemoryText;
/// - another `std::exception`: its what() (a host error raised by a host call inside the body
///   keeps its text that way);
/// - anything else: kInternalErrorText.
/// The text is copied into a local buffer and the host's error call is made after every catch
/// block has been left: the host unwinds the module call by its own means, which must not start
/// inside a handler of ours. Outputs already stored in plhs stay the host's to free.
///
/// The calling thread is the host's while the body runs (HostThreadScope): the only thread that
/// may call the host, which the debug builds check (see HostThread.h).
template <class Body>
void Run(Body&& body) {
  char message[kMessageCapacity];
  try {
    const HostThreadScope hostThread;
    body();
    return;
  } catch (const Exception& e) {
    const std::uint64_t length = e.GetErrMessageLength();
    if (length < kMessageCapacity) {
      e.GetErrMessage(message);
    } else {
      try {
        detail::CopyText(e.GetErrMessage().c_str(), message);
      } catch (...) {
        detail::CopyText(kOutOfMemoryText, message);
      }
    }
  } catch (const std::bad_alloc&) {
    detail::CopyText(kOutOfMemoryText, message);
  } catch (const std::exception& e) {
    detail::CopyText(e.what(), message);
  } catch (...) {
    detail::CopyText(kInternalErrorText, message);
  }
  _mx2nd_ErrMsgTxt(message);
}

}  // namespace ndmex

#endif
