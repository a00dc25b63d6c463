#pragma once

#include <cstdint>

/// The colour multiply tables: a 5-bit intensity row times an 8-bit channel (or, for 16-bit pixels, a 5-bit level
/// read from 7 bits), darkening below the middle of a row and brightening above it. Each table has guard entries
/// before (0) and after (the channel's largest value), so that an index a little outside reads a saturated value.
class CPB_TextureMulTable {
public:
    static constexpr int kRows = 32;
    static constexpr int kColumns8 = 256, kGuard8 = 512;
    static constexpr int kColumns16 = 128, kGuard16 = 256;

    /// Builds the tables for the colour, unless they are built and `force` is 0. The 16-bit tables follow the
    /// current 16-bit layout whenever they are looked at, so a layout set after the first build is never missed.
    void InitMultiplyTables(unsigned char force, uint32_t color);

    /// Row 0, column 0 of each table.
    int32_t* mR8 = nullptr;
    int32_t* mG8 = nullptr;
    int32_t* mB8 = nullptr;
    int32_t* mR16 = nullptr;
    int32_t* mG16 = nullptr;
    int32_t* mB16 = nullptr;
    int32_t mShiftR = -1, mShiftG = -1, mShiftB = -1;  ///< the layout the 16-bit tables hold
    bool mBuilt = false;
    uint32_t mColor = 0;

private:
    void Build8(uint32_t color);
    void Build16();

    int32_t mTables8[3][kGuard8 + kRows * kColumns8 + kGuard8];
    int32_t mTables16[3][kGuard16 + kRows * kColumns16 + kGuard16];
};

/// The process's tables, published in these six pointers.
extern int32_t* rm_32;
extern int32_t* gm_32;
extern int32_t* bm_32;
extern int32_t* rm_16;
extern int32_t* gm_16;
extern int32_t* bm_16;

/// Publishes the process's tables (for white) in the six pointers, building them on first use. Any number of
/// contexts may call it and draw at once: a table, once published, is never written again, so the call only stores
/// when the 16-bit layout has changed since the last publication, and then points the 16-bit pointers at that
/// layout's own tables (built once and kept). The layout is process-wide, so it must not change while a context
/// draws into a 16-bit bucket. `force` rebuilds nothing: the white tables never change.
void InitMultiplyTables(unsigned char force);
