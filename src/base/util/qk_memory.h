#pragma once

#include <cstdio>
#include <cstdlib>

/// Plain allocation behind the interface of a leak tracker. The sanitizers do that job, so nothing is recorded.
class QK_Memory {
public:
    static void* Alloc(size_t size, const char* /*file*/, int /*line*/) { return std::malloc(size); }
    static void Free(void* block) { std::free(block); }

    static void AddAllocation(void* /*block*/, size_t /*size*/, const char* /*file*/, int /*line*/) {}
    static void RemoveAllocation(void* /*block*/) {}
    static void EnableMemDebug(bool /*enable*/) {}
    static void PrintMemoryUsage() {}
    static void DumpLeaks() {}
    static void DumpLeaks(FILE* /*file*/) {}
    static void ClearAllocations() {}
};

/// The first step of start-up. What the program assumes of the machine is settled when it is compiled.
inline void QK_VerifyBasics() {
    static_assert(sizeof(int) == 4 && sizeof(float) == 4);
}
