/*
 * Lets a bit array borrow bytes described by an exchange record, describe itself in the same form,
 * and resize by bits. Borrowed bytes cannot change in number, so SetSize then succeeds only within
 * the same byte count.
 */
#include "raster3d/pb_array.h"

namespace {

int32_t ByteCount(uint32_t bits) {
    // Widened first, so that adding 7 cannot wrap: 9 bits give 16 >> 3 = 2 bytes.
    return static_cast<int32_t>((uint64_t{bits} + 7) >> 3);
}

}  // namespace

bool CPB_BitArray::BuildFromStruct(const SPB_BitArrayInfo& info) {
    Free();
    if (info.mElementSize == 1) {
        if (info.mCount < 0)
            return false;
        mData = info.mData;
        mCount = info.mCount;
        mCapacity = std::max(info.mCount, info.mCapacity);
    } else {
        const int64_t bytes = int64_t{info.mElementSize} * info.mCount;
        if (bytes < 0 || bytes > std::numeric_limits<int32_t>::max())
            return false;
        mData = info.mData;
        mCount = mCapacity = static_cast<int32_t>(bytes);
    }
    mFlags |= kBorrowed;
    mBitCount = info.mBitCount;
    return true;
}

void CPB_BitArray::GetStruct(SPB_BitArrayInfo& info) const {
    info.mBitCount = mBitCount;
    info.mCount = mCount;
    info.mCapacity = std::max(mCapacity, mCount);
    info.mElementSize = 1;
    info.mReserved = 0;
    info.mData = mData;
}

bool CPB_BitArray::SetSize(uint32_t bits) {
    if (bits == mBitCount)
        return true;
    const uint32_t old = mBitCount;
    mBitCount = bits;
    // Going from 9 to 16 bits stays at 2 bytes and needs no storage change.
    if (ByteCount(bits) != ByteCount(old) && !SetCount(ByteCount(bits))) {
        mBitCount = old;
        return false;
    }
    return true;
}
