#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <limits>
#include <type_traits>

#include "media/support/pb_memory.h"

/// A growable array of plain values in the library's memory. Elements move as bytes; the array runs no
/// constructors or destructors and owns nothing they point to. It grows by its step, or doubles with step 0.
/// Every operation reports failure with false and leaves the array as it was; no byte count can overflow.
template <class T>
class CPB_Array {
    static_assert(std::is_trivially_copyable_v<T>);

public:
    static constexpr uint32_t kStepMask = 0x1FFFFFFF;
    static constexpr uint32_t kBorrowed = 1u << 29;  ///< the storage is somebody else's: never resized or freed
    static constexpr uint32_t kZeroNew = 1u << 30;   ///< new elements are zeroed when the count grows

    CPB_Array() { mFlags = kZeroNew; }
    ~CPB_Array() { Free(); }
    CPB_Array(const CPB_Array&) = delete;
    CPB_Array& operator=(const CPB_Array&) = delete;

    int32_t Count() const { return mCount; }
    int32_t Capacity() const { return mCapacity; }
    T* Data() { return mData; }
    const T* Data() const { return mData; }
    T& operator[](int32_t i) { return mData[i]; }
    const T& operator[](int32_t i) const { return mData[i]; }
    void SetGrowStep(uint32_t step) { mFlags = (mFlags & ~kStepMask) | (step & kStepMask); }

    /// With grow, at least n elements (by the step, or doubling); without, exactly n.
    bool SetSpace(int32_t n, bool grow) {
        if (n < 0 || (mFlags & kBorrowed))
            return false;
        int64_t target = n;
        if (grow) {
            if (mCapacity >= n)
                return true;
            const uint32_t step = mFlags & kStepMask;
            const int64_t grown = step ? int64_t{mCapacity} + step : int64_t{mCapacity} * 2;
            target = std::max<int64_t>(n, std::min<int64_t>(grown, kMaxElements));
        }
        if (target > kMaxElements)
            return false;
        if (target == mCapacity)
            return true;
        if (target == 0) {
            PB_PtrFree(mData);
            mData = nullptr;
        } else {
            const unsigned long bytes = static_cast<unsigned long>(target) * sizeof(T);
            void* block = mData ? PB_PtrRealloc(mData, bytes, 0) : PB_PtrAlloc(bytes, 0);
            if (!block)
                return false;
            mData = static_cast<T*>(block);
        }
        mCapacity = static_cast<int32_t>(target);
        if (mCount > mCapacity)
            mCount = mCapacity;
        return true;
    }

    /// Grows (zeroing the new elements when asked to) or lowers the count.
    bool SetCount(int32_t n) {
        if (n < 0 || (mFlags & kBorrowed))
            return false;
        if (n > mCount) {
            if (!SetSpace(n, true))
                return false;
            if (mFlags & kZeroNew)
                std::memset(static_cast<void*>(mData + mCount), 0, size_t(n - mCount) * sizeof(T));
        }
        mCount = n;
        return true;
    }

    bool Add(const T& value) { return Add(&value, 1); }

    /// Refuses a negative count.
    bool Add(const T* items, int32_t k) {
        if (k < 0 || int64_t{mCount} + k > kMaxElements || (k > 0 && !items))
            return false;
        if (!SetSpace(mCount + k, true))
            return false;
        if (k > 0)
            std::memcpy(static_cast<void*>(mData + mCount), items, size_t(k) * sizeof(T));
        mCount += k;
        return true;
    }

    /// At a position clamped to 0..count.
    bool Insert(int32_t at, const T* items, int32_t k) {
        if (k == 0)
            return true;
        if (k < 0 || !items)
            return false;
        if (at >= mCount)
            return Add(items, k);
        if (int64_t{mCount} + k > kMaxElements || !SetSpace(mCount + k, true))
            return false;
        const int32_t p = std::max(at, 0);
        std::memmove(static_cast<void*>(mData + p + k), mData + p, size_t(mCount - p) * sizeof(T));
        std::memcpy(static_cast<void*>(mData + p), items, size_t(k) * sizeof(T));
        mCount += k;
        return true;
    }

    /// The part of at..at + k - 1 that lies inside the array.
    bool Remove(int32_t at, int32_t k) {
        if (k == 0)
            return true;
        if (k < 0)
            return false;
        const int32_t p = std::clamp<int64_t>(at, 0, mCount), e = std::clamp<int64_t>(int64_t{at} + k, 0, mCount);
        if (p < e) {
            std::memmove(static_cast<void*>(mData + p), mData + e, size_t(mCount - e) * sizeof(T));
            mCount -= e - p;
        }
        return true;
    }

    /// Frees owned storage, or lets go of borrowed storage.
    bool Free() {
        if (!(mFlags & kBorrowed) && !SetSpace(0, false))
            return false;
        mCount = mCapacity = 0;
        mData = nullptr;
        mFlags &= ~kBorrowed;
        return true;
    }

protected:
    /// No element count whose byte count passes 2^31 - 1.
    static constexpr int64_t kMaxElements = std::numeric_limits<int32_t>::max() / static_cast<int64_t>(sizeof(T));

    int32_t mCount = 0;
    int32_t mCapacity = 0;
    uint32_t mFlags = 0;
    T* mData = nullptr;
};

/// The exchange form of a bit array.
struct SPB_BitArrayInfo {
    int32_t mCount = 0;
    int32_t mCapacity = 0;
    uint32_t mReserved = 0;
    int32_t mElementSize = 1;
    uint8_t* mData = nullptr;
    uint32_t mBitCount = 0;
};

/// Bits packed eight to a byte on a byte array, which may be borrowed.
class CPB_BitArray : public CPB_Array<uint8_t> {
public:
    CPB_BitArray() = default;
    explicit CPB_BitArray(SPB_BitArrayInfo& info) { BuildFromStruct(info); }

    /// Borrows the storage that info describes.
    bool BuildFromStruct(const SPB_BitArrayInfo& info);
    void GetStruct(SPB_BitArrayInfo& info) const;
    /// Sizes the bytes for the bits; on failure the old bit count stays.
    bool SetSize(uint32_t bits);

    uint32_t BitCount() const { return mBitCount; }
    bool Bit(uint32_t i) const { return (mData[i >> 3] >> (i & 7)) & 1; }
    void SetBit(uint32_t i, bool on) {
        mData[i >> 3] = static_cast<uint8_t>(on ? mData[i >> 3] | (1u << (i & 7)) : mData[i >> 3] & ~(1u << (i & 7)));
    }

private:
    uint32_t mBitCount = 0;
};
