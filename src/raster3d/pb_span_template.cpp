/*
 * Defines the dither tables the span bodies read and picks a scanner's span procedure: bucket
 * depth chooses the table, drawing state the slot.
 */
#include "raster3d/pb_span_template.h"

// The largest entry, 0xF8000, is also subtracted in CPB_Dest16::kUnclampedMax; raising it here
// alone would let unclamped levels reach 32.
const uint32_t gDitherMatrix[4][4] = {
    {0x08000, 0xB8000, 0x68000, 0xD8000},
    {0x98000, 0x28000, 0xF8000, 0x52000},
    {0xC8000, 0x78000, 0xA8000, 0x18000},
    {0x58000, 0xE8000, 0x38000, 0x88000},
};

// Entries shifted right by 5 give 0 to 7, so a = 4 yields weight 0 at entry 8 but 1 at entry 240.
const uint32_t gPB_QDitherMatrix[4][4] = {
    {8, 184, 104, 216},
    {152, 40, 240, 82},
    {200, 120, 168, 24},
    {88, 232, 56, 136},
};

uint32_t gEnvDitherMatrix[4][4] = {
    {0x08000, 0xB8000, 0x68000, 0xD8000},
    {0x98000, 0x28000, 0xF8000, 0x52000},
    {0xC8000, 0x78000, 0xA8000, 0x18000},
    {0x58000, 0xE8000, 0x38000, 0x88000},
};

int LocalScanTwoEdgesNULL(CPB_Scanner*, unsigned, unsigned, int, int end) {
    return end;
}

PB_SpanProc PB_SelectSpan(const CPB_Scanner& scanner, const SPB_SpanTable* table32, const SPB_SpanTable* table16,
                          EPB_Sets sets) {
    const SPB_SpanTable* table = scanner.mBucket.mDepth == 32   ? table32
                                 : scanner.mBucket.mDepth == 16 ? table16
                                                                : nullptr;
    const int slot = PB_SelectSlot(scanner.mDrawFlags, scanner.mZBuffer != nullptr, scanner.mAlpha, sets);
    // The order matters: kPB_NoSlot is -1, so it must be ruled out before indexing procs.
    if (!table || slot == kPB_NoSlot || !table->procs[slot])
        return LocalScanTwoEdgesNULL;
    return table->procs[slot];
}
