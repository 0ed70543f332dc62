#ifndef NDMEX_CLASSID_H
#define NDMEX_CLASSID_H

// The host's class IDs, which the bridge passes through as plain ints, and their host names.
//
//     if (_mx2nd_GetClassID(array) == ndmex::kDouble) ...
//     ndmex::ClassName(array)                      // "double", "uint8", "strel", ...
//
// Cost: a table look-up; for an array of a class the table does not know (an object), one call
// of the host's `class`.

#include <cstring>
#include <exception>
#include <string>

#include <mxbridge/mxbridge.h>
#include <ndmex/HostThread.h>

namespace ndmex {

enum ClassId : int {
  kCell = 1,
  kStruct = 2,
  kLogical = 3,
  kChar = 4,
  kDouble = 6,
  kSingle = 7,
  kInt8 = 8,
  kUInt8 = 9,
  kInt16 = 10,
  kUInt16 = 11,
  kInt32 = 12,
  kUInt32 = 13,
  kInt64 = 14,
  kUInt64 = 15,
  kFunctionHandle = 16
};

/// The host's name of a class ID ("double", "uint8", ...); "unknown" for any other.
inline const char* ClassName(int classId) {
  switch (classId) {
    case kCell: return "cell";
    case kStruct: return "struct";
    case kLogical: return "logical";
    case kChar: return "char";
    case kDouble: return "double";
    case kSingle: return "single";
    case kInt8: return "int8";
    case kUInt8: return "uint8";
    case kInt16: return "int16";
    case kUInt16: return "uint16";
    case kInt32: return "int32";
    case kUInt32: return "uint32";
    case kInt64: return "int64";
    case kUInt64: return "uint64";
    case kFunctionHandle: return "function_handle";
    default: return "unknown";
  }
}

/// The host's name of the array's class: the table's name for the classes above; for any other
/// (an object such as a strel, or a class the table does not list) the host's own answer to
/// `builtin("class", array)`, so that no function of the user's shadows it; "unknown" when the
/// host has none.
inline std::string ClassName(const mxArray* array) {
  CheckHostThread();
  const char* known = ClassName(_mx2nd_GetClassID(array));
  if (std::strcmp(known, "unknown") != 0) return known;
  mxArray* name = _mx2nd_CreateString("class");
  if (name == nullptr) return known;
  mxArray* in[2] = {name, const_cast<mxArray*>(array)};
  mxArray* out[1] = {nullptr};
  int status = 1;
  try {
    status = _mx2nd_CallFunction(1, out, 2, in, "builtin");
  } catch (const std::exception&) {
    status = 1;
  }
  _mx2nd_DestroyArray(name);
  std::string text = known;
  if (status == 0 && out[0] != nullptr) {
    char buffer[128];
    if (_mx2nd_IsChar(out[0]) && _mx2nd_GetString(out[0], buffer, sizeof buffer) == 0 &&
        buffer[0] != '\0')
      text = buffer;
  }
  if (out[0] != nullptr) _mx2nd_DestroyArray(out[0]);
  return text;
}

}  // namespace ndmex

#endif
