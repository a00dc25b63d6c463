#pragma once

#include <cstdint>

/// What the software rasterizer's memory routines keep account in.
struct CPB_GlobalsData {
    int64_t mBytesAllocated = 0;
    uint64_t mPurgeBudget = 0;  ///< 0 for none.
    /// Asked to free this many bytes; true when it did.
    bool (*mPurgeProc)(unsigned long bytes) = nullptr;
    bool mInPurge = false;
};

/// The way to that record. Without one, nothing is counted or purged.
class CPB_Globals {
public:
    static CPB_GlobalsData* Get_() { return sData; }
    /// The caller keeps the record alive until it sets another, or null.
    static void Set_(CPB_GlobalsData* data) { sData = data; }

private:
    static inline CPB_GlobalsData* sData = nullptr;
};
