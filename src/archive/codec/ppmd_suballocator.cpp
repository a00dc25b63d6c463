/*
 * Hands out and takes back runs of 12-byte units from one mapped heap, rounding requests up to
 * size classes with a free list each. An allocation first tries the cheap sources, its own list
 * and the gap between `lo_unit` and `hi_unit`, then falls back on AllocUnitsRare, which merges
 * neighbours, splits a larger block or takes room from the text area. Free blocks hold their list
 * data in their own bytes, so contents must be copied out before a block is put back.
 * StartSubAllocator has to map the heap and InitSubAllocator set its areas before anything is
 * allocated.
 */
#include "archive/codec/ppmd_suballocator.h"

#include <sys/mman.h>
#include <unistd.h>

#include <algorithm>
#include <new>
#include <vector>

namespace ppmdi {

suballocator::suballocator() {
    // Maps each unit count to the smallest class that holds it: 5 units give index 4, a block of
    // 6.
    for (uint32_t units = 1, index = 0; units <= 128; ++units) {
        if (kIndexToUnits[index] < units)
            ++index;
        fUnitsToIndex[units - 1] = static_cast<uint8_t>(index);
    }
}

suballocator::~suballocator() {
    StopSubAllocator();
}

void suballocator::StartSubAllocator(uint32_t megabytes) {
    uint32_t const size = megabytes << 20;
    // Keeping the heap leaves its contents and areas as they were; only InitSubAllocator resets
    // them.
    if (size == fSize && fHeap)
        return;
    StopSubAllocator();
    size_t const page = static_cast<size_t>(sysconf(_SC_PAGESIZE));
    // Rounds heap and guard unit up to whole pages. For 1 MiB and 4096-byte pages that is 257
    // pages, and the heap starts 4084 bytes in, so that the guard unit ends exactly at the
    // protected page.
    size_t const usable = (size_t{size} + kUnitSize + page - 1) / page * page;
    void* const mapping = mmap(nullptr, usable + page, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
    if (mapping == MAP_FAILED)
        throw std::bad_alloc();
    auto* const start = static_cast<uint8_t*>(mapping);
    if (mprotect(start + usable, page, PROT_NONE) != 0) {
        munmap(mapping, usable + page);
        throw std::bad_alloc();
    }
    // Fields are set only once both system calls have succeeded, so a throw leaves the object in
    // its stopped state.
    fMapping = mapping;
    fMappingSize = usable + page;
    fHeap = start + usable - (size_t{size} + kUnitSize);
    fSize = size;
}

void suballocator::StopSubAllocator() {
    if (fMapping)
        munmap(fMapping, fMappingSize);
    fMapping = nullptr;
    fMappingSize = 0;
    fHeap = nullptr;
    fSize = 0;
}

void suballocator::InitSubAllocator() {
    std::fill(std::begin(fFreeHead), std::end(fFreeHead), 0u);
    std::fill(std::begin(fFreeCount), std::end(fFreeCount), 0u);
    text = 0;
    hi_unit = fSize;
    // Gives about seven eighths to units, as a whole number of them, so that `lo_unit` and
    // `hi_unit` meet exactly. For 1 MiB: 87381 units, 10922 * 7 = 76454 of them, and `units_start`
    // = 131128.
    lo_unit = units_start = fSize - fSize / 12 / 8 * 7 * 12;
    glue_count = 0;
    set_u32(fSize, 0);  // the guard past the heap is never a free block
}

// Overwrites the first 12 bytes of the block, which is why even a single unit can be listed.
void suballocator::InsertNode(uint32_t block, int index) {
    set_u32(block, kFreeStamp);
    set_u32(block + 4, fFreeHead[index]);
    set_u32(block + 8, I2U(index));
    fFreeHead[index] = block;
    ++fFreeCount[index];
}

// The list must not be empty. The stamp stays in the block, which GlueFreeBlocks relies on.
uint32_t suballocator::RemoveNode(int index) {
    uint32_t const block = fFreeHead[index];
    fFreeHead[index] = next_of(block);
    --fFreeCount[index];
    return block;
}

void suballocator::SplitBlock(uint32_t block, int old_index, int new_index) {
    uint32_t rest = I2U(old_index) - I2U(new_index);
    uint32_t at = block + I2U(new_index) * kUnitSize;
    int index = U2I(rest);
    // A rest that is no class size goes back as two blocks: 128 units cut to 1 leave 127, listed
    // as 124 and 3.
    if (I2U(index) != rest) {
        --index;
        InsertNode(at, index);
        at += I2U(index) * kUnitSize;
        rest -= I2U(index);
        index = U2I(rest);
    }
    InsertNode(at, index);
}

void suballocator::GlueFreeBlocks() {
    // With no gap left, `lo_unit` may be the offset of a context in use, which this write would
    // damage.
    if (lo_unit != hi_unit)
        set_u32(lo_unit, 0);  // the guard that ends a run of free blocks
    std::vector<uint32_t> chain;
    for (int index = 0; index < kClasses; ++index)
        while (fFreeCount[index] != 0) {
            uint32_t const block = RemoveNode(index);
            set_u32(block + 8, I2U(index));
            chain.push_back(block);
        }
    for (uint32_t block : chain) {
        // A size of 0 marks a block that an earlier one has absorbed.
        if (units_of(block) == 0)
            continue;
        for (;;) {
            uint32_t const following = block + units_of(block) * kUnitSize;
            if (stamp(following) != kFreeStamp || units_of(following) == 0)
                break;
            // Blocks of 2 units at 1200 and 3 at 1224 become one of 5 at 1200.
            set_u32(block + 8, units_of(block) + units_of(following));
            set_u32(following + 8, 0);
        }
    }
    // The sizes are taken before any block goes back, since putting one back writes inside it.
    std::vector<std::pair<uint32_t, uint32_t>> joined;
    for (uint32_t block : chain)
        if (units_of(block) != 0)
            joined.emplace_back(block, units_of(block));
    for (auto [block, units] : joined) {
        for (; units > 128; units -= 128, block += 128 * kUnitSize)
            InsertNode(block, kClasses - 1);
        int index = U2I(units);
        if (I2U(index) != units) {
            --index;
            uint32_t const k = I2U(index);
            // The remainder is 1 to 3 units, where the class index is the count less one: 5 units
            // go back as 4 and 1.
            InsertNode(block + k * kUnitSize, static_cast<int>(units - k) - 1);
        }
        InsertNode(block, index);
    }
    // Puts off the next merge until 8192 searches have found no larger block.
    glue_count = 8192;
}

uint32_t suballocator::AllocUnitsRare(int index) {
    if (glue_count == 0) {
        GlueFreeBlocks();
        if (fFreeCount[index] != 0)
            return RemoveNode(index);
    }
    for (int larger = index + 1; larger < kClasses; ++larger)
        if (fFreeCount[larger] != 0) {
            uint32_t const block = RemoveNode(larger);
            SplitBlock(block, larger, index);
            return block;
        }
    --glue_count;
    uint32_t const bytes = I2U(index) * kUnitSize;
    // The strict comparison keeps `units_start` above `text`, so a block's offset can't be 0, the
    // value that reports failure.
    if (units_start - text > bytes) {
        units_start -= bytes;
        return units_start;
    }
    return 0;
}

uint32_t suballocator::AllocContext() {
    if (hi_unit != lo_unit)
        return hi_unit -= kUnitSize;
    if (fFreeCount[0] != 0)
        return RemoveNode(0);
    return AllocUnitsRare(0);
}

uint32_t suballocator::AllocUnits(uint32_t units) {
    int const index = U2I(units);
    if (fFreeCount[index] != 0)
        return RemoveNode(index);
    uint32_t const bytes = I2U(index) * kUnitSize;
    if (lo_unit + bytes <= hi_unit) {
        uint32_t const block = lo_unit;
        lo_unit += bytes;
        return block;
    }
    return AllocUnitsRare(index);
}

uint32_t suballocator::ExpandUnits(uint32_t block, uint32_t units) {
    int const old_index = U2I(units);
    // Growing from 5 to 6 units stays in the 6-unit class and needs no move; from 6 to 7 does. On
    // failure the result is 0 and the old block remains valid.
    if (old_index == U2I(units + 1))
        return block;
    uint32_t const grown = AllocUnits(units + 1);
    if (grown != 0) {
        std::memcpy(fHeap + grown, fHeap + block, units * kUnitSize);
        InsertNode(block, old_index);
    }
    return grown;
}

uint32_t suballocator::ShrinkUnits(uint32_t block, uint32_t old_units, uint32_t new_units) {
    int const old_index = U2I(old_units);
    int const new_index = U2I(new_units);
    if (old_index == new_index)
        return block;
    // Moving to a free block of the right class spares a split; otherwise the tail is cut off in
    // place.
    if (fFreeCount[new_index] != 0) {
        uint32_t const smaller = RemoveNode(new_index);
        std::memcpy(fHeap + smaller, fHeap + block, new_units * kUnitSize);
        InsertNode(block, old_index);
        return smaller;
    }
    SplitBlock(block, old_index, new_index);
    return block;
}

void suballocator::FreeUnits(uint32_t block, uint32_t units) {
    InsertNode(block, U2I(units));
}

void suballocator::SpecialFreeUnit(uint32_t unit) {
    // A unit on the border widens the text area instead of joining a list.
    if (unit == units_start) {
        set_u32(unit, kFreeStamp);
        units_start += kUnitSize;
    } else {
        InsertNode(unit, 0);
    }
}

uint32_t suballocator::MoveUnitsUp(uint32_t block, uint32_t units) {
    int const index = U2I(units);
    // Moves only a block near the border, and only to a higher offset, so that room gathers next
    // to the text area.
    if (block > units_start + 16384 || fFreeCount[index] == 0 || fFreeHead[index] < block)
        return block;
    uint32_t const moved = RemoveNode(index);
    std::memcpy(fHeap + moved, fHeap + block, units * kUnitSize);
    if (block != units_start)
        InsertNode(block, index);
    else
        units_start += I2U(index) * kUnitSize;
    return moved;
}

void suballocator::ExpandTextArea() {
    uint32_t count[kClasses] = {};
    if (lo_unit != hi_unit)
        set_u32(lo_unit, 0);
    while (units_start < fSize && stamp(units_start) == kFreeStamp) {
        uint32_t const units = units_of(units_start);
        if (units == 0 || units > 128)
            break;
        // Clears the stamp alone: the link is still needed to walk the lists below.
        set_u32(units_start, 0);
        ++count[U2I(units)];
        units_start += units * kUnitSize;
    }
    for (int index = 0; index < kClasses; ++index) {
        // Unlink the blocks the text area took: their stamps now read 0.
        uint32_t previous = 0;
        for (uint32_t block = fFreeHead[index]; block != 0 && count[index] != 0;) {
            uint32_t const next = next_of(block);
            if (stamp(block) == 0) {
                if (previous == 0)
                    fFreeHead[index] = next;
                else
                    set_u32(previous + 4, next);
                --fFreeCount[index];
                --count[index];
            } else {
                previous = block;
            }
            block = next;
        }
    }
}

uint32_t suballocator::GetUsedMemory() const {
    uint32_t held = 0;
    for (int index = 0; index < kClasses; ++index)
        held += fFreeCount[index] * I2U(index);
    // Text written so far counts as used; right after InitSubAllocator the result is 0.
    return fSize - (hi_unit - lo_unit) - (units_start - text) - held * kUnitSize;
}

}  // namespace ppmdi
