#ifndef IMAGEOPS_IMAGEOPS_EXPORT_H
#define IMAGEOPS_IMAGEOPS_EXPORT_H

// IMAGEOPS_API marks what the imageops library exports; everything else stays hidden.
#if defined(_WIN32)
#  if defined(IMAGEOPS_BUILDING)
#    define IMAGEOPS_API __declspec(dllexport)
#  else
#    define IMAGEOPS_API __declspec(dllimport)
#  endif
#else
#  define IMAGEOPS_API __attribute__((visibility("default")))
#endif

#endif
