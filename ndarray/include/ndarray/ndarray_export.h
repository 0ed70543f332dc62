#ifndef NDARRAY_NDARRAY_EXPORT_H
#define NDARRAY_NDARRAY_EXPORT_H

// NDARRAY_API marks what the ndarray library exports; everything else stays hidden.
#if defined(_WIN32)
#  if defined(NDARRAY_BUILDING)
#    define NDARRAY_API __declspec(dllexport)
#  else
#    define NDARRAY_API __declspec(dllimport)
#  endif
#else
#  define NDARRAY_API __attribute__((visibility("default")))
#endif

#endif
