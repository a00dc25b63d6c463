#pragma once

#include <cstddef>
#include <cstdint>
#include <cstring>

#include "archive/basic/sanitizer.h"

namespace ppmdi {

// The model's memory: one heap of 12-byte units. Every reference is a 32-bit offset from the heap's start
// (0 = none). The text area grows upwards from the start; the units area lies above `units_start`, where single
// units for contexts are taken downwards from `hi_unit` and runs of units upwards from `lo_unit`.
class suballocator {
public:
    static constexpr uint32_t kUnitSize = 12;
    static constexpr int kClasses = 38;
    static constexpr uint32_t kFreeStamp = 0xFFFFFFFF;

    suballocator();
    ~suballocator();
    suballocator(suballocator const&) = delete;
    suballocator& operator=(suballocator const&) = delete;

    // Allocates (or keeps) a heap of `megabytes` MiB.
    void StartSubAllocator(uint32_t megabytes);
    void StopSubAllocator();
    // Empties the free lists and sets the heap's areas as at a model start.
    void InitSubAllocator();

    uint32_t AllocContext();
    uint32_t AllocUnits(uint32_t units);
    uint32_t ExpandUnits(uint32_t block, uint32_t units);
    uint32_t ShrinkUnits(uint32_t block, uint32_t old_units, uint32_t new_units);
    void FreeUnits(uint32_t block, uint32_t units);
    void SpecialFreeUnit(uint32_t unit);
    uint32_t MoveUnitsUp(uint32_t block, uint32_t units);
    void ExpandTextArea();
    uint32_t GetUsedMemory() const;

    uint32_t size() const { return fSize; }
    uint32_t free_count(int index) const { return fFreeCount[index]; }
    uint8_t* base() { return fHeap; }
    uint8_t const* base() const { return fHeap; }

    uint32_t text = 0;
    uint32_t units_start = 0;
    uint32_t lo_unit = 0;
    uint32_t hi_unit = 0;
    uint32_t glue_count = 0;

    static uint32_t I2U(int index) { return kIndexToUnits[index]; }
    int U2I(uint32_t units) const { return fUnitsToIndex[units - 1]; }

private:
    static constexpr uint8_t kIndexToUnits[kClasses] = {1,  2,  3,  4,  6,   8,   10,  12,  15,  18,  21,  24, 28,
                                                        32, 36, 40, 44, 48,  52,  56,  60,  64,  68,  72,  76, 80,
                                                        84, 88, 92, 96, 100, 104, 108, 112, 116, 120, 124, 128};

    ARCHIVE_UNCHECKED_ADDRESSING uint32_t u32(uint32_t at) const {
        uint32_t v;
        std::memcpy(&v, fHeap + at, 4);
        return v;
    }
    ARCHIVE_UNCHECKED_ADDRESSING void set_u32(uint32_t at, uint32_t v) { std::memcpy(fHeap + at, &v, 4); }

    // A free block: its stamp, the next block of its list and its number of units.
    uint32_t stamp(uint32_t block) const { return u32(block); }
    uint32_t next_of(uint32_t block) const { return u32(block + 4); }
    uint32_t units_of(uint32_t block) const { return u32(block + 8); }

    void InsertNode(uint32_t block, int index);
    uint32_t RemoveNode(int index);
    void SplitBlock(uint32_t block, int old_index, int new_index);
    void GlueFreeBlocks();
    uint32_t AllocUnitsRare(int index);

    // The heap and one guard unit past its end, mapped from the system as zero pages that are only taken when first
    // touched: a stream that declares 256 MiB and codes a few bytes costs a few pages. The heap ends where the
    // mapping does, before a page that may not be touched, so that a reference past the guard unit faults.
    uint8_t* fHeap = nullptr;
    void* fMapping = nullptr;
    size_t fMappingSize = 0;
    uint32_t fSize = 0;
    uint32_t fFreeHead[kClasses] = {};
    uint32_t fFreeCount[kClasses] = {};
    uint8_t fUnitsToIndex[128] = {};
};

}  // namespace ppmdi
