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

/* MXBRIDGE_GATEWAY_API marks mexFunction: exported by the bridge and by every module, which
 * defines its own. On Windows a module is built with MXBRIDGE_MODULE defined (ndarray_add_mex does
 * this), so that its gateway is exported from the module instead of imported from the bridge. */
#if defined(_WIN32) && defined(MXBRIDGE_MODULE)
#  define MXBRIDGE_GATEWAY_API __declspec(dllexport)
#else
#  define MXBRIDGE_GATEWAY_API MXBRIDGE_API
#endif

#endif
