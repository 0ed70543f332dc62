#ifndef MXHOST_MXHOST_EXPORT_H
#define MXHOST_MXHOST_EXPORT_H

// MXHOST_MX_API marks what the host's array library (libmx) exports, MXHOST_MEX_API what its
// module-services library (libmex) exports; everything else stays hidden.
#if defined(_WIN32)
#  if defined(MXHOST_MX_BUILDING)
#    define MXHOST_MX_API __declspec(dllexport)
#  else
#    define MXHOST_MX_API __declspec(dllimport)
#  endif
#  if defined(MXHOST_MEX_BUILDING)
#    define MXHOST_MEX_API __declspec(dllexport)
#  else
#    define MXHOST_MEX_API __declspec(dllimport)
#  endif
#else
#  define MXHOST_MX_API __attribute__((visibility("default")))
#  define MXHOST_MEX_API __attribute__((visibility("default")))
#endif

#endif
