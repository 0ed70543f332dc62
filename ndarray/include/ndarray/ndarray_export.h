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

// NDARRAY_INLINE_API marks an inline member that the library exports all the same (it is in the
// library's interface): the library's own copy is exported, while a caller's stays hidden with
// the caller's other inline functions. GCC on Windows exports it from a source compiled with
// -fkeep-inline-dllexport (see ndarray/CMakeLists.txt); MSVC exports a class's inline members.
#if defined(NDARRAY_BUILDING) && defined(_WIN32) && defined(__GNUC__)
#  define NDARRAY_INLINE_API __attribute__((dllexport))
#elif defined(NDARRAY_BUILDING) && !defined(_WIN32)
#  define NDARRAY_INLINE_API __attribute__((visibility("default")))
#else
#  define NDARRAY_INLINE_API
#endif

#endif
