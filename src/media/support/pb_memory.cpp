/*
 * Allocates blocks with their size stored in front and keeps the total in the record of
 * CPB_Globals. Allocation and resizing both go through ResizeBlock, which asks for a purge,
 * reallocates and then adjusts the total. Handles add a separately allocated pointer to such a
 * block, so the block can move while the handle stays. Without a record, memory is still handed
 * out but not counted.
 */
#include "media/support/pb_memory.h"

#include <algorithm>
#include <climits>
#include <cstdlib>
#include <cstring>

#include "base/util/scope_guard.h"
#include "media/support/pb_globals.h"

namespace {

/// In front of each block, which it leaves aligned for any type.
struct alignas(std::max_align_t) Header {
    unsigned long size;
};

// Keeps the sums and differences of sizes, header included, within the range of long.
constexpr unsigned long kMaxBlockSize = LONG_MAX / 2;

// Null stays null, which realloc takes as a request for a new block and free ignores.
Header* HeaderOf(void* block) {
    return block ? static_cast<Header*>(block) - 1 : nullptr;
}

/// Makes a new block when there is none.
void* ResizeBlock(void* block, unsigned long size, bool zero) {
    if (size > kMaxBlockSize)
        return nullptr;
    // Must be read before realloc, which may release the old header. A null block has size 0, so
    // all of a new block counts as growth.
    const long oldSize = PB_PtrGetSize(block);
    const long growth = static_cast<long>(size) - oldSize;
    if (growth > 0)
        PB_PurgeIfNeeded(growth);

    // On failure the old block stays valid with its size and count unchanged. A size of 0 still
    // yields a block, because the header takes space.
    auto* header = static_cast<Header*>(std::realloc(HeaderOf(block), sizeof(Header) + size));
    if (!header)
        return nullptr;
    header->size = size;
    char* bytes = reinterpret_cast<char*>(header + 1);
    // realloc leaves added bytes undefined. Growing from 100 to 160 clears the 60 bytes from
    // offset 100 and keeps the rest.
    if (zero && growth > 0)
        std::memset(bytes + oldSize, 0, growth);
    PB_AdjustMemoryAllocated(growth);
    return bytes;
}

/// By how much `size` more bytes would exceed the budget.
unsigned long Excess(const CPB_GlobalsData& globals, unsigned long size) {
    const uint64_t total = globals.mBytesAllocated + size;
    return total > globals.mPurgeBudget ? total - globals.mPurgeBudget : 0;
}

}  // namespace

void* PB_PtrAlloc(unsigned long size, unsigned char zero) {
    return ResizeBlock(nullptr, size, zero);
}

void* PB_PtrRealloc(void* block, unsigned long size, unsigned char zero) {
    return block ? ResizeBlock(block, size, zero) : nullptr;
}

void PB_PtrFree(void* block) {
    // The size lies in the block, so it has to be counted off before the block is freed.
    PB_AdjustMemoryAllocated(-static_cast<long>(PB_PtrGetSize(block)));
    std::free(HeaderOf(block));
}

unsigned long PB_PtrGetSize(void* block) {
    return block ? HeaderOf(block)->size : 0;
}

char** PB_HandleAlloc(unsigned long size, unsigned char zero) {
    void* block = PB_PtrAlloc(size, zero);
    return block ? new char*(static_cast<char*>(block)) : nullptr;
}

char** PB_HandleRealloc(char** handle, unsigned long size, unsigned char zero) {
    // A null handle comes back from here as a null block, so it is never written through below.
    void* block = PB_PtrRealloc(PB_HandleLock(handle), size, zero);
    if (!block)
        return nullptr;
    *handle = static_cast<char*>(block);
    return handle;
}

void PB_HandleFree(char** handle) {
    // The block goes first, since its address is read through the handle.
    PB_PtrFree(PB_HandleLock(handle));
    delete handle;
}

unsigned long PB_HandleGetSize(char** handle) {
    return PB_PtrGetSize(PB_HandleLock(handle));
}

void* PB_HandleLock(char** handle) {
    return handle ? *handle : nullptr;
}

bool PB_HandleUnlock(char** /*handle*/) {
    return true;
}

void PB_ZeroMemory(void* block, unsigned long size) {
    PB_FillMemory(block, 0, size);
}

void PB_FillMemory(void* block, unsigned char value, unsigned long size) {
    if (block)
        std::memset(block, value, size);
}

void PB_FillMemory16(unsigned short* words, unsigned short value, unsigned long count) {
    std::fill_n(words, count, value);
}

void PB_FillMemory32(unsigned int* words, unsigned int value, unsigned long count) {
    std::fill_n(words, count, value);
}

int PB_CompareMemory(const void* a, const void* b, unsigned long size) {
    return a && b ? std::memcmp(a, b, size) : 0;
}

bool PB_PurgeIfNeeded(unsigned long size) {
    const CPB_GlobalsData* globals = CPB_Globals::Get_();
    if (!globals)
        return false;
    const unsigned long excess = Excess(*globals, size);
    return excess == 0 || PB_CallPurgeProc(excess);
}

bool PB_CallPurgeProc(unsigned long bytes) {
    CPB_GlobalsData* globals = CPB_Globals::Get_();
    if (!globals || globals->mPurgeBudget == 0 || globals->mInPurge || !globals->mPurgeProc)
        return false;
    // The purge procedure may allocate and so arrive here again; the flag turns that inner call
    // away.
    const ScopedValue purging(globals->mInPurge, true);
    const int64_t before = globals->mBytesAllocated;
    // The procedure's word is not enough: if 200 bytes were asked for and the total fell from 1000
    // to 850, the result is false.
    return globals->mPurgeProc(bytes) && before - globals->mBytesAllocated >= static_cast<int64_t>(bytes);
}

unsigned long PB_MemoryNeededToPurge() {
    const CPB_GlobalsData* globals = CPB_Globals::Get_();
    return globals ? Excess(*globals, 0) : 0;
}

void PB_AdjustMemoryAllocated(long change) {
    // Stops at 0, because a block allocated while there was no record can be freed under a later
    // one.
    if (CPB_GlobalsData* globals = CPB_Globals::Get_())
        globals->mBytesAllocated = std::max<int64_t>(globals->mBytesAllocated + change, 0);
}

bool PB_FailAllocation(unsigned long /*size*/) {
    return false;
}
