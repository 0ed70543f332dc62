#ifndef MXBRIDGE_MXBRIDGE_EXPORT_H
#define MXBRIDGE_MXBRIDGE_EXPORT_H

/* MXBRIDGE_API marks what the bridge exports; everything else stays hidden. */
#if defined(_WIN32)
#  if defined(MXBRIDGE_BUILDING)
#    define MXBRIDGE_API __declspec(dllexport)
#  else
#    define MXBRIDGE_API __declspec(dllimport)
#  endif
#else
#  define MXBRIDGE_API __attribute__((visibility("default")))
#endif

#endif
