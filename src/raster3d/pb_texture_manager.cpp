/*
 * Keeps a table of texture handles sorted by id, which each lookup, insertion and removal relies
 * on. Lookups go through FindIndex, which tries the last hit before the binary search; Add and
 * Delete use the same search to place or find a handle.
 */
#include "raster3d/pb_texture_manager.h"

bool CPB_TextureManager::Alloc(unsigned capacity, unsigned growStep) {
    mAllocated = false;
    mLastIndex = -1;
    // A negative capacity given to the constructor arrives here as a value above INT32_MAX and is
    // refused.
    if (!mHandles.SetCount(0) || capacity > static_cast<unsigned>(INT32_MAX) ||
        !mHandles.SetSpace(static_cast<int32_t>(capacity), true))
        return false;
    mHandles.SetGrowStep(growStep);
    mAllocated = mHandles.SetCount(0);
    return mAllocated;
}

void CPB_TextureManager::Free() {
    if (mAllocated) {
        mHandles.SetCount(0);
        mHandles.Free();
    }
    mAllocated = false;
    mLastIndex = -1;
}

int CPB_TextureManager::BinSearch(uint32_t id) const {
    int lo = 0, hi = mHandles.Count();
    while (lo < hi) {
        const int mid = (lo + hi) >> 1;
        // For ids 10, 20, 30 and a search for 25, lo moves to 2, hi follows, and 2 is returned as
        // the insertion point.
        if (mHandles[mid].mID == id)
            return mid;
        if (mHandles[mid].mID < id)
            lo = mid + 1;
        else
            hi = mid;
    }
    return lo;
}

uint32_t CPB_TextureManager::FindIndex(uint32_t id) {
    const uint32_t count = static_cast<uint32_t>(mHandles.Count());
    // An insertion or removal may leave the hint stale, so its id is compared too; -1 casts to the
    // largest unsigned value and fails the range test.
    if (static_cast<uint32_t>(mLastIndex) < count && mHandles[mLastIndex].mID == id)
        return static_cast<uint32_t>(mLastIndex);
    const int i = BinSearch(id);
    if (static_cast<uint32_t>(i) >= count || mHandles[i].mID != id)
        return kNotFound;
    mLastIndex = i;
    return static_cast<uint32_t>(i);
}

CPB_TextureHandle* CPB_TextureManager::Get(uint32_t id) {
    const uint32_t i = FindIndex(id);
    return i == kNotFound ? nullptr : &mHandles[static_cast<int32_t>(i)];
}

int CPB_TextureManager::Add(uint32_t id, uint32_t userData, void* data) {
    if (Exists(id))
        return 0;
    const CPB_TextureHandle handle{1, id, userData, data};
    return mHandles.Insert(BinSearch(id), &handle, 1) ? 0 : kInsertFailed;
}

int CPB_TextureManager::Delete(uint32_t id) {
    const uint32_t i = FindIndex(id);
    if (i == kNotFound)
        return kNoSuchTexture;
    CPB_TextureHandle& handle = mHandles[static_cast<int32_t>(i)];
    if (handle.mRefCount != 1) {
        --handle.mRefCount;
        return 0;
    }
    return mHandles.Remove(static_cast<int32_t>(i), 1) ? 0 : kRemoveFailed;
}
