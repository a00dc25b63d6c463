/*
 * Trims the heaps of glibc; with another C library it does nothing.
 */
#include "base/util/freed_heap_memory.h"

#if defined(__GLIBC__)
#include <malloc.h>
#endif

void ReturnFreedHeapMemory() {
#if defined(__GLIBC__)
    malloc_trim(0);
#endif
}
