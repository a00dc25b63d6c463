/*
 * Keeps the desktop record that hangs off the library's globals, and the resource handle table
 * inside it. Create and Destroy count references, and the last Destroy empties the table before
 * freeing the record. The table functions fetch the record through Get_ on every call and fail
 * when there is none. They rely on used entries standing together at the front, which adding and
 * removing preserve.
 */
#include "raster3d/pb_globals_os.h"

#include <new>

#include "media/support/pb_memory.h"
#include "raster3d/pb_file_spec.h"

bool CPB_GlobalsOS::Create() {
    CPB_GlobalsData* globals = CPB_Globals::Get_();
    if (!globals)
        return false;
    // A repeated Create only adds a reference, so it must be matched by its own Destroy.
    if (globals->mOSData) {
        ++globals->mOSData->mRefCount;
        return true;
    }
    globals->mOSData = new CPB_GlobalsOSData;
    globals->mOSData->mRefCount = 1;
    return true;
}

bool CPB_GlobalsOS::Destroy() {
    CPB_GlobalsData* globals = CPB_Globals::Get_();
    if (!globals || !globals->mOSData)
        return false;
    if (--globals->mOSData->mRefCount <= 0) {
        // Registrations still in the table go with it.
        while (!PB_RezStackEmpty())
            PB_RezRemoveHandle(globals->mOSData->mRezHandles[0].mID);
        // Deleting the record would not free the specs, which it holds as raw pointers. They must
        // go first, while Get_ still finds the record that the removal works on.
        delete globals->mOSData;
        globals->mOSData = nullptr;
    }
    return true;
}

CPB_GlobalsOSData* CPB_GlobalsOS::Get_() {
    const CPB_GlobalsData* globals = CPB_Globals::Get_();
    return globals ? globals->mOSData : nullptr;
}

namespace {

using SRezHandle = CPB_GlobalsOSData::SRezHandle;

// Both fields must be clear, so a bundle registered under ID 0 still counts as used.
bool IsFree(const SRezHandle& entry) {
    return !entry.mBundle && entry.mID == 0;
}

SRezHandle* FirstWithID(CPB_GlobalsOSData* os, int32_t id) {
    if (!os)
        return nullptr;
    for (SRezHandle& entry : os->mRezHandles)
        if (!IsFree(entry) && entry.mID == id)
            return &entry;
    return nullptr;
}

}  // namespace

bool PB_RezAddHandle(PB_BundleRef bundle, int32_t id, CPB_FileSpec* spec) {
    CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    if (!os || !bundle || !spec)
        return false;
    // Only the exact pair is refused. The same ID may be added under another bundle, and lookups
    // by ID then find the earlier one.
    for (const SRezHandle& entry : os->mRezHandles)
        if (entry.mID == id && entry.mBundle == bundle)
            return false;
    for (SRezHandle& entry : os->mRezHandles) {
        if (!IsFree(entry))
            continue;
        void* memory = PB_PtrAlloc(sizeof(CPB_FileSpec), 1);
        if (!memory)
            return false;
        // Built in place in library memory, so removal must run the destructor itself and then
        // call PB_PtrFree; a plain delete would not match.
        auto* copy = new (memory) CPB_FileSpec;
        copy->SetFSRef(spec->FSRef());
        entry = {bundle, id, copy};
        return true;
    }
    return false;
}

bool PB_RezRemoveHandle(int32_t id) {
    CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    SRezHandle* entry = FirstWithID(os, id);
    if (!entry)
        return false;
    if (entry->mSpec) {
        entry->mSpec->~CPB_FileSpec();
        PB_PtrFree(entry->mSpec);
    }
    SRezHandle* const end = os->mRezHandles + CPB_GlobalsOSData::kRezHandles;
    // Entries are copied with their spec pointers, so ownership moves down one place with them.
    for (SRezHandle* later = entry; later + 1 < end; ++later)
        *later = later[1];
    // In a full table the last entry would otherwise stay twice, with two owners for one spec.
    end[-1] = {};
    return true;
}

PB_BundleRef PB_RezGetHandleFromID(int32_t id) {
    const SRezHandle* entry = FirstWithID(CPB_GlobalsOS::Get_(), id);
    return entry ? entry->mBundle : nullptr;
}

bool PB_RezGetFileSpecFromID(int32_t id, CPB_FileSpec* out) {
    const SRezHandle* entry = out ? FirstWithID(CPB_GlobalsOS::Get_(), id) : nullptr;
    if (!entry)
        return false;
    // Only the reference is copied; out keeps its own mValid.
    if (entry->mSpec)
        out->SetFSRef(entry->mSpec->FSRef());
    return true;
}

PB_BundleRef PB_RezGetLastHandle(PB_BundleRef) {
    const CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    if (!os)
        return nullptr;
    // Stops at index 1, so entry 0 is not reported.
    for (int i = CPB_GlobalsOSData::kRezHandles - 1; i >= 1; --i)
        if (!IsFree(os->mRezHandles[i]))
            return os->mRezHandles[i].mBundle;
    return nullptr;
}

// Nothing is reserved: until the ID is registered, a second call returns the same one. With 25100
// and 25102 in use the result is 25101.
int32_t PB_RezCreateUniqueID() {
    CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    if (!os)
        return 0;
    for (int32_t id = kPB_FirstUniqueRezID; id <= kPB_LastUniqueRezID; ++id)
        if (!FirstWithID(os, id))
            return id;
    return 0;
}

bool PB_RezStackEmpty() {
    const CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    // Without a record the answer is false, so true means that a table exists and holds nothing.
    if (!os)
        return false;
    for (const SRezHandle& entry : os->mRezHandles)
        if (!IsFree(entry))
            return false;
    return true;
}
