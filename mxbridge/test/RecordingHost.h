#ifndef MXBRIDGE_TEST_RECORDINGHOST_H
#define MXBRIDGE_TEST_RECORDINGHOST_H

// A recording variant of the host's libraries: it defines every host function the bridge calls,
// logs the call with its arguments and returns a result the test chose, without looking at any
// argument. Linked into a test ahead of the bridge, it interposes on the real host libraries, so
// values no real array can hold (sizes above 2^32, fake pointers) pass through the built bridge.
//
//     recording::Reset(0x123456789);
//     _mx2nd_GetM(fake);                   // logs {"mxGetM", {fake}} and returns 0x123456789

#include <cstdint>
#include <string>
#include <vector>

#if defined(_WIN32)
// On Windows the recording host is itself the DLL named libmx.dll that the bridge imports from
// (with a libmex.dll forwarding to it), found before the stand-in host in the test's own folder.
#  if defined(RECORDING_BUILDING)
#    define RECORDING_API __declspec(dllexport)
#  else
#    define RECORDING_API __declspec(dllimport)
#  endif
#else
#  define RECORDING_API __attribute__((visibility("default")))
#endif

namespace recording {

/// One host call: the host function's name and its arguments in order, each widened to 64 bits
/// (pointers by address, signed integers sign-extended, bools as 0 or 1).
struct Call {
  std::string function;
  std::vector<std::uint64_t> args;
};

/// Clears the log; from now on every host function returns `result`, converted to its return
/// type (pointers by address, integers truncated, bools as result != 0).
RECORDING_API void Reset(std::uint64_t result);
RECORDING_API std::vector<Call> Calls();

}  // namespace recording

#endif
