#pragma once

#include <cstdint>

#include "raster3d/pb_array.h"

/// One resident texture: its identifier, a reference count and the caller's data (the context's mip map).
struct CPB_TextureHandle {
    int32_t mRefCount = 1;
    uint32_t mID = 0;
    uint32_t mUserData = 0;
    void* mData = nullptr;
};

/// The resident textures of a 3D context: handles sorted by identifier (unsigned, unique), found by binary search
/// with the last hit remembered. It never owns what the handles point to.
class CPB_TextureManager {
public:
    static constexpr int kInsertFailed = -108;
    static constexpr int kRemoveFailed = -107;
    static constexpr int kNoSuchTexture = -109;
    static constexpr uint32_t kNotFound = 0xFFFFFFFF;

    CPB_TextureManager() { Alloc(0, 32); }
    CPB_TextureManager(int capacity, unsigned growStep) { Alloc(static_cast<unsigned>(capacity), growStep); }
    virtual ~CPB_TextureManager() { Free(); }

    /// Empties the table and reserves room; false leaves it empty and unallocated.
    bool Alloc(unsigned capacity, unsigned growStep);
    void Free();
    /// Empties the table, keeping its storage.
    bool DeleteAll() {
        mLastIndex = -1;
        return mHandles.SetCount(0);
    }

    /// The index of the id, or where it would be inserted.
    int BinSearch(uint32_t id) const;
    /// The index of the id, or kNotFound.
    uint32_t FindIndex(uint32_t id);
    bool Exists(uint32_t id) { return FindIndex(id) < static_cast<uint32_t>(mHandles.Count()); }
    /// Valid until the table next changes; null when absent.
    CPB_TextureHandle* Get(uint32_t id);
    /// 0, also when the id is present already (which changes nothing); kInsertFailed without memory.
    int Add(uint32_t id, uint32_t userData, void* data);
    /// Lowers the count, removing the handle at 1; kNoSuchTexture when absent.
    int Delete(uint32_t id);

    int Count() const { return mHandles.Count(); }
    /// The contexts that share the manager count their references; the last one destroys it.
    void AddRef() { ++mRefCount; }
    /// True when that was the last reference.
    bool RemoveRef() { return --mRefCount <= 0; }
    const CPB_TextureHandle& At(int index) const { return mHandles[index]; }

private:
    int32_t mRefCount = 0;
    bool mAllocated = false;
    int32_t mLastIndex = -1;
    CPB_Array<CPB_TextureHandle> mHandles;
};
