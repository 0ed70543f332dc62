#ifndef NDMEX_CLASSID_H
#define NDMEX_CLASSID_H

// The host's class IDs, which the bridge passes through as plain ints, and their host names.
//
//     if (_mx2nd_GetClassID(array) == ndmex::kDouble) ...
//     ndmex::ClassName(array)                      // "double", "uint8", ...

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

/// The host's name of the array's class.
inline const char* ClassName(const mxArray* array) {
  CheckHostThread();
  return ClassName(_mx2nd_GetClassID(array));
}

}  // namespace ndmex

#endif
