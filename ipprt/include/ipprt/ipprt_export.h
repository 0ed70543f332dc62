/*
 * Defines IPPRT_API, which exposes the runtime's functions across the library boundary.
 */
#ifndef IPPRT_EXPORT_H
#define IPPRT_EXPORT_H

#if defined(_WIN32)
#  if defined(IPPRT_BUILDING)
#    define IPPRT_API __declspec(dllexport)
#  else
#    define IPPRT_API __declspec(dllimport)
#  endif
#else
/* Keeps them exported even under -fvisibility=hidden. */
#  define IPPRT_API __attribute__((visibility("default")))
#endif

#endif
