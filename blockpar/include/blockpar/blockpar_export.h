#ifndef BLOCKPAR_BLOCKPAR_EXPORT_H
#define BLOCKPAR_BLOCKPAR_EXPORT_H

// BLOCKPAR_API marks what the blockpar library exports; everything else stays hidden.
#if defined(_WIN32)
#  if defined(BLOCKPAR_BUILDING)
#    define BLOCKPAR_API __declspec(dllexport)
#  else
#    define BLOCKPAR_API __declspec(dllimport)
#  endif
#else
#  define BLOCKPAR_API __attribute__((visibility("default")))
#endif

#endif
