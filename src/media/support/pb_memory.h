#pragma once

#include <cstddef>

// The software rasterizer's memory: blocks that know their size, counted against the budget of pb_globals.h.
// An allocation that fails gives null and leaves an old block as it was; a purge that fails prevents nothing.

[[nodiscard]] void* PB_PtrAlloc(unsigned long size, unsigned char zero);
/// Null gives null.
[[nodiscard]] void* PB_PtrRealloc(void* block, unsigned long size, unsigned char zero);
void PB_PtrFree(void* block);
unsigned long PB_PtrGetSize(void* block);

// A handle stays the same when its block is resized. Blocks move at no other time, so locking has nothing to do.
[[nodiscard]] char** PB_HandleAlloc(unsigned long size, unsigned char zero);
char** PB_HandleRealloc(char** handle, unsigned long size, unsigned char zero);
void PB_HandleFree(char** handle);
unsigned long PB_HandleGetSize(char** handle);
void* PB_HandleLock(char** handle);
bool PB_HandleUnlock(char** handle);

void PB_ZeroMemory(void* block, unsigned long size);
void PB_FillMemory(void* block, unsigned char value, unsigned long size);
void PB_FillMemory16(unsigned short* words, unsigned short value, unsigned long count);
void PB_FillMemory32(unsigned int* words, unsigned int value, unsigned long count);
/// As memcmp, but 0 when either is null.
int PB_CompareMemory(const void* a, const void* b, unsigned long size);

/// True when `size` more bytes fit the budget, if need be after a purge.
bool PB_PurgeIfNeeded(unsigned long size);
/// True when the purge procedure really freed that much.
bool PB_CallPurgeProc(unsigned long bytes);
unsigned long PB_MemoryNeededToPurge();
void PB_AdjustMemoryAllocated(long change);
bool PB_FailAllocation(unsigned long size);

/// The base of the objects that live in such memory.
class CPB_BaseObject {
public:
    virtual ~CPB_BaseObject() = default;
    static void* operator new(size_t size) noexcept { return PB_PtrAlloc(size, false); }
    static void operator delete(void* object) { PB_PtrFree(object); }
};
