#include "media/support/pb_globals.h"

namespace {

struct SThreadSlot {
    int32_t mInUse = 0;  ///< 1 in use, 0 free
    CPB_GlobalsData* mData = nullptr;
    bool mOwned = false;  ///< made by Create, so that Destroy deletes only what it made
};

SThreadSlot sThreadDataStack[CPB_Globals::kSlots];

/// The first slot in use, or -1.
int SlotInUse() {
    for (int i = 0; i < CPB_Globals::kSlots; ++i)
        if (sThreadDataStack[i].mInUse == 1)
            return i;
    return -1;
}

/// Puts `data` in the first free slot with one more reference.
bool Install(CPB_GlobalsData* data, bool owned) {
    for (SThreadSlot& slot : sThreadDataStack) {
        if (slot.mInUse != 0)
            continue;
        slot = {1, data, owned};
        ++data->mRefCount;
        return true;
    }
    return false;
}

}  // namespace

bool CPB_Globals::Create() {
    if (const int used = SlotInUse(); used >= 0) {
        ++sThreadDataStack[used].mData->mRefCount;
        return true;
    }
    auto* data = new CPB_GlobalsData;
    if (Install(data, true)) {
        sData = data;
        return true;
    }
    delete data;
    return false;
}

bool CPB_Globals::Attach(CPB_GlobalsData* data) {
    if (!data)
        return false;
    if (const int used = SlotInUse(); used >= 0) {
        ++sThreadDataStack[used].mData->mRefCount;
        return true;
    }
    if (!Install(data, false))
        return false;
    sData = data;
    return true;
}

bool CPB_Globals::Destroy() {
    const int used = SlotInUse();
    if (used < 0)
        return false;
    SThreadSlot& slot = sThreadDataStack[used];
    if (--slot.mData->mRefCount > 0)
        return true;
    // A record that a caller attached is the caller's: it loses its last reference, but lives on.
    if (slot.mOwned)
        delete slot.mData;
    slot = {};
    const int next = SlotInUse();
    sData = next >= 0 ? sThreadDataStack[next].mData : nullptr;
    return true;
}
