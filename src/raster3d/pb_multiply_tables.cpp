#include "raster3d/pb_multiply_tables.h"

#include <algorithm>
#include <atomic>
#include <map>
#include <memory>
#include <mutex>

#include "media/support/pb_numeric.h"

int32_t* rm_32 = nullptr;
int32_t* gm_32 = nullptr;
int32_t* bm_32 = nullptr;
int32_t* rm_16 = nullptr;
int32_t* gm_16 = nullptr;
int32_t* bm_16 = nullptr;

void CPB_TextureMulTable::Build8(uint32_t color) {
    const uint32_t channels[3] = {(color & 0xFF0000) + 0x10000, (color & 0xFF00) + 0x100, (color & 0xFF) + 1};
    const int32_t largest[3] = {0xFF0000, 0xFF00, 0xFF};
    for (int t = 0; t < 3; ++t) {
        int32_t* table = mTables8[t];
        std::fill_n(table, kGuard8, 0);
        int32_t* rows = table + kGuard8;
        for (int i = 0; i < kRows; ++i)
            for (int j = 0; j < kColumns8; ++j) {
                const uint32_t f = j <= 127 ? (i * j) >> 4 : std::min(2 * j + 8 * i - 256, 255);
                rows[i * kColumns8 + j] = static_cast<int32_t>((uint64_t{channels[t]} * f) >> 8);
            }
        std::fill_n(rows + kRows * kColumns8, kGuard8, largest[t]);
    }
    mR8 = mTables8[0] + kGuard8;
    mG8 = mTables8[1] + kGuard8;
    mB8 = mTables8[2] + kGuard8;
}

void CPB_TextureMulTable::Build16() {
    const int shifts[3] = {grshift16, ggshift16, gbshift16};
    for (int t = 0; t < 3; ++t) {
        int32_t* table = mTables16[t];
        std::fill_n(table, kGuard16, 0);
        int32_t* rows = table + kGuard16;
        for (int i = 0; i < kRows; ++i)
            for (int j = 0; j < kColumns16; ++j) {
                const int32_t f = j <= 31 ? (i * j) >> 5 : std::min(i + j - 32, 31);
                rows[i * kColumns16 + j] = f << shifts[t];
            }
        std::fill_n(rows + kRows * kColumns16, kGuard16, 31 << shifts[t]);
    }
    mR16 = mTables16[0] + kGuard16;
    mG16 = mTables16[1] + kGuard16;
    mB16 = mTables16[2] + kGuard16;
    mShiftR = grshift16;
    mShiftG = ggshift16;
    mShiftB = gbshift16;
}

void CPB_TextureMulTable::InitMultiplyTables(unsigned char force, uint32_t color) {
    const bool layoutChanged = mShiftR != grshift16 || mShiftG != ggshift16 || mShiftB != gbshift16;
    if (mBuilt && !force) {
        if (layoutChanged)
            Build16();
        return;
    }
    if (color != mColor)
        mBuilt = false;
    mColor = color;
    if (!mBuilt) {
        Build8(color);
        Build16();
    } else if (layoutChanged) {
        Build16();
    }
    mBuilt = true;
}

namespace {

/// The 16-bit channel shifts, packed into one word (each shift is below 32).
int LayoutKey() {
    return grshift16 << 10 | ggshift16 << 5 | gbshift16;
}

/// The key of the layout whose tables the six pointers hold; -1 before the first publication. Read with acquire
/// ordering, so that a thread seeing its layout here also sees the tables and pointers stored before it.
std::atomic<int> gPublishedLayout{-1};

}  // namespace

void InitMultiplyTables(unsigned char) {
    const int layout = LayoutKey();
    if (gPublishedLayout.load(std::memory_order_acquire) == layout)
        return;
    static std::mutex lock;
    std::lock_guard guard(lock);
    if (gPublishedLayout.load(std::memory_order_relaxed) == layout)
        return;
    // One table object for each layout seen; each is built once and lives until the process ends, so a pointer
    // published for an earlier layout never dangles. The 8-bit pointers always come from the first.
    static std::map<int, std::unique_ptr<CPB_TextureMulTable>> tables;
    std::unique_ptr<CPB_TextureMulTable>& table = tables[layout];
    if (!table) {
        table = std::make_unique<CPB_TextureMulTable>();
        table->InitMultiplyTables(1, 0xFFFFFFFF);
    }
    if (!rm_32) {
        rm_32 = table->mR8;
        gm_32 = table->mG8;
        bm_32 = table->mB8;
    }
    rm_16 = table->mR16;
    gm_16 = table->mG16;
    bm_16 = table->mB16;
    gPublishedLayout.store(layout, std::memory_order_release);
}
