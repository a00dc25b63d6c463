#pragma once

#include <cstdint>

struct CPB_GlobalsOSData;

/// The software rasterizer's process state: what its memory routines keep account in, its busy procedure, its
/// thread-local slots and the desktop's part (the 3D library's own record).
struct CPB_GlobalsData {
    /// One thread-local slot; the slots are shared by every thread.
    struct STlsSlot {
        bool mAllocated = false;
        void* mValue = nullptr;
    };
    static constexpr unsigned kTlsSlots = 32;

    int64_t mBytesAllocated = 0;
    uint64_t mPurgeBudget = 0;  ///< 0 for none.
    /// Asked to free this many bytes; true when it did.
    bool (*mPurgeProc)(unsigned long bytes) = nullptr;
    bool mInPurge = false;
    CPB_GlobalsOSData* mOSData = nullptr;  ///< Null until the desktop's part is made.
    void (*mBusyProc)() = nullptr;
    bool mInBusyProc = false;
    uint64_t mRefCount = 0;  ///< Creators and attachers.
    STlsSlot mTls[kTlsSlots] = {};
};

/// The way to that record: the first of 32 slots in use. Without one, nothing is counted or purged.
class CPB_Globals {
public:
    static constexpr int kSlots = 32;

    static CPB_GlobalsData* Get_() { return sData; }
    /// For tests: puts `data` in place of the slots' record; the caller keeps it alive until it sets another, or null.
    static void Set_(CPB_GlobalsData* data) { sData = data; }

    /// Adds a reference to the record in use, or makes one.
    static bool Create();
    /// Removes a reference; the last deletes the record.
    static bool Destroy();
    /// Adds a reference to the record in use, or puts `data` in use when there is none.
    static bool Attach(CPB_GlobalsData* data);
    // One thread creates, attaches and destroys: these have nothing to do.
    static bool Lock_ThreadStack() { return true; }
    static bool Unlock_ThreadStack() { return true; }
    static bool InitMultithreading(bool) { return true; }

private:
    /// The first slot's record, kept at hand, so that Get_ costs nothing on every allocation.
    static inline CPB_GlobalsData* sData = nullptr;
};
