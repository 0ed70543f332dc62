// Texts of runtime statuses.

#include <ipprt/ipprt.h>

#include "TestControls.h"

// The texts are string literals, so the pointer stays valid for the whole run and the caller must
// not free it.
extern "C" IPPRT_API const char* ippGetStatusString(IppStatus status) {
  ipprt::detail::Enter("ippGetStatusString", 0, 0);
  switch (status) {
    case ippStsNoErr: return "No error";
    case ippStsNotSupportedErr: return "Operation not supported for these arguments";
    case ippStsMemAllocErr: return "Out of memory";
    case ippStsNullPtrErr: return "Null pointer error";
    case ippStsStepErr: return "Row step too small for a row";
    case ippStsSizeErr: return "Negative length, width or height";
    case ippStsBadArgErr: return "Argument out of range";
    case ippStsNoIntersectionRoi: return "Warning: region outside the image";
    case ippStsNoIntersectionQuad: return "Warning: quadrangle outside the image";
    // Values without a case of their own end here, so the result is never null and can be printed
    // directly.
    default: return "Unknown status";
  }
}
