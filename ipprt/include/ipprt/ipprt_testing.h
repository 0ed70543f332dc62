#ifndef IPPRT_IPPRT_TESTING_H
#define IPPRT_IPPRT_TESTING_H

/* Test controls of the runtime: injected allocation failures, block accounting and a call trace.
 * They cost one relaxed atomic load per runtime call when unused; nothing per element. */

#include <ipprt/ipprt_export.h>

#ifdef __cplusplus
extern "C" {
#endif

/* The next `count` allocations (1-D or 2-D) return null; 0 cancels. */
IPPRT_API void ipprtFailAllocations(int count);

/* Blocks handed out and released since the process started (1-D and 2-D together). */
IPPRT_API long long ipprtAllocatedBlocks(void);
IPPRT_API long long ipprtFreedBlocks(void);

/* A trace hook called on entry of every runtime function with its name (for example
 * "ippiMalloc_32f_C1") and its first two size arguments (length and 0 for 1-D calls, width and
 * height for 2-D calls, 0 and 0 for ippsFree/ippiFree/ippGetStatusString). Null switches it off. */
typedef void (*IpprtTraceFn)(const char* entry, long long a, long long b);
IPPRT_API void ipprtSetTrace(IpprtTraceFn fn);

#ifdef __cplusplus
}
#endif

#endif
