#pragma once

#include <algorithm>
#include <cstdint>
#include <cstring>
#include <numeric>

#include "raster3d/pb_array.h"

/// Sorts a CPB_Array in place, or leaves it and sorts a key array of element indices. A sorted array has
/// compare(earlier, later) >= 0 for neighbours; elements that compare equal come in no defined order.
template <class T>
class CPB_ArraySorter {
public:
    using Compare = int (*)(const T& a, const T& b, void* user);

    explicit CPB_ArraySorter(CPB_Array<T>* array = nullptr) : mArray(array) {
        mKeys.SetGrowStep(1);
        mUsable = mKeys.SetCount(0);
    }

    /// False when unusable or without an array. A null compare is DefaultCompare. With keysOnly the elements stay
    /// and Keys() receives their indices in sorted order.
    bool SortArray(CPB_Array<T>* array, Compare compare, void* user, unsigned char keysOnly) {
        if (!mUsable || !array)
            return false;
        mArray = array;
        mCompare = compare ? compare : DefaultCompare;
        const int32_t n = array->Count();
        T* e = array->Data();
        if (n == 0)
            return true;
        if (keysOnly) {
            if (!mKeys.SetCount(n))
                return false;
            uint32_t* keys = reinterpret_cast<uint32_t*>(mKeys.Data());
            std::iota(keys, keys + n, 0u);
            if (n == 2 && mCompare(e[0], e[1], user) <= 0)
                std::swap(keys[0], keys[1]);
            else if (n > 2)
                std::sort(keys, keys + n, [&](uint32_t a, uint32_t b) { return mCompare(e[a], e[b], user) > 0; });
            return true;
        }
        if (n == 2 && mCompare(e[0], e[1], user) < 0)
            std::swap(e[0], e[1]);
        else if (n > 2)
            std::sort(e, e + n, [&](const T& a, const T& b) { return mCompare(a, b, user) > 0; });
        return true;
    }

    /// By the records' bytes in memory order: at the first that differs, b's byte minus a's.
    static int DefaultCompare(const T& a, const T& b, void*) {
        const auto* pa = reinterpret_cast<const unsigned char*>(&a);
        const auto* pb = reinterpret_cast<const unsigned char*>(&b);
        for (size_t i = 0; i < sizeof(T); ++i)
            if (pa[i] != pb[i])
                return int(pb[i]) - int(pa[i]);
        return 0;
    }

    const uint32_t* Keys() const { return reinterpret_cast<const uint32_t*>(mKeys.Data()); }
    int32_t KeyCount() const { return mKeys.Count(); }

private:
    CPB_Array<int32_t> mKeys;
    bool mUsable = false;
    CPB_Array<T>* mArray = nullptr;
    Compare mCompare = nullptr;
};
