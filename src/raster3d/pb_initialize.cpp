/*
 * Builds and tears down two reference-counted blocks of globals, the library's and the desktop
 * part's. Creating both goes from the library to the desktop part and stops at the first failure;
 * destroying goes the other way round. The setup, call and slot functions look the globals up on
 * each call and answer false, null or zero while they do not exist. The busy and cursor callers
 * guard against re-entry with a flag kept in those same globals.
 */
#include "raster3d/pb_initialize.h"

#include "raster3d/pb_file_spec.h"
#include "raster3d/pb_window.h"

namespace {

/// Registers the application's own file spec for `bundle`.
bool RegisterApplication(PB_BundleRef bundle) {
    CPB_FileSpec spec;
    spec.BuildAppRelativeFileSpec(nullptr);
    return PB_RezAddHandle(bundle, kPB_AppRezID, &spec);
}

// Null stands both for missing globals and for an index past the last slot, so the slot functions
// need one test for either case.
CPB_GlobalsData::STlsSlot* TlsSlot(unsigned index) {
    CPB_GlobalsData* globals = CPB_Globals::Get_();
    return globals && index < CPB_GlobalsData::kTlsSlots ? &globals->mTls[index] : nullptr;
}

}  // namespace

bool CPB_InitializePB::Create(unsigned budget, PB_PurgeProc purgeProc, PB_BusyProc busyProc) {
    if (!CPB_Globals::Create())
        return false;
    CPB_GlobalsData* globals = CPB_Globals::Get_();
    // The count already includes this call, so 2 or more means that an earlier creator holds the
    // globals.
    if (globals->mRefCount > 1)
        return true;  // the first creator's settings stay
    // Zero and null keep what the new globals came with, unlike PB_Setup_PurgeProc, which stores
    // whatever it gets.
    if (budget != 0)
        globals->mPurgeBudget = budget;
    if (purgeProc)
        globals->mPurgeProc = purgeProc;
    if (busyProc)
        globals->mBusyProc = busyProc;
    return true;
}

bool CPB_InitializePB::Destroy() {
    return CPB_Globals::Get_() && CPB_Globals::Destroy();
}

bool CPB_InitializeOS::Create(PB_BundleRef bundle, unsigned flags, PB_CursorProc cursorProc) {
    if (!CPB_GlobalsOS::Create())
        return false;
    CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    if (os->mRefCount > 1)
        return true;
    if (flags & kPB_OSOptionBit24)
        os->mOptionBit24 = true;
    os->mAppBundle = bundle;
    os->mCursorProc = cursorProc;
    if (bundle)
        RegisterApplication(bundle);
    return true;
}

bool CPB_InitializeOS::Destroy() {
    const CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    if (!os)
        return false;
    // Only the last holder takes the application's entry away; at a count of 2 it stays for the
    // other. The count is read through os, so this comes before CPB_GlobalsOS::Destroy.
    if (os->mRefCount <= 1 && PB_RezGetHandleFromID(kPB_AppRezID)) {
        PB_RezRemoveHandle(kPB_AppRezID);
        PB_RezStackEmpty();
    }
    return CPB_GlobalsOS::Destroy();
}

bool CPB_Initialize::Create(PB_BundleRef bundle, unsigned flags) {
    return Create(bundle, flags, 0, nullptr, nullptr, nullptr);
}

bool CPB_Initialize::Create(PB_BundleRef bundle, unsigned flags, unsigned budget, PB_PurgeProc purgeProc,
                            PB_BusyProc busyProc, PB_CursorProc cursorProc) {
    return CPB_InitializePB::Create(budget, purgeProc, busyProc) && CPB_InitializeOS::Create(bundle, flags, cursorProc);
}

bool CPB_Initialize::Destroy() {
    CPB_InitializeOS::Destroy();
    return CPB_InitializePB::Destroy();
}

bool DuravovaRovova_Create() {
    return CPB_InitializePB::Create(0, nullptr, nullptr);
}

bool DuravovaRovova_Destroy() {
    return DuravovaRovova_Initialized() && CPB_InitializePB::Destroy();
}

bool DuravovaRovova_Initialized() {
    return CPB_Globals::Get_() != nullptr;
}

bool DuravovaRovovaOS_Create(unsigned flags) {
    return CPB_InitializeOS::Create(nullptr, flags, nullptr);
}

bool DuravovaRovovaOS_Destroy() {
    return DuravovaRovovaOS_Initialized() && CPB_InitializeOS::Destroy();
}

bool DuravovaRovovaOS_Initialized() {
    return CPB_GlobalsOS::Get_() != nullptr;
}

bool PB_Create(unsigned flags) {
    return DuravovaRovova_Create() && CPB_InitializeOS::Create(nullptr, flags, nullptr);
}

bool PB_Destroy() {
    // Without the desktop part the library's reference is still given back, but the answer is
    // false.
    if (!CPB_GlobalsOS::Get_()) {
        DuravovaRovova_Destroy();
        return false;
    }
    CPB_InitializeOS::Destroy();
    return DuravovaRovova_Destroy();
}

bool PB_Initialized() {
    return CPB_Globals::Get_() && CPB_GlobalsOS::Get_();
}

bool PB_Attach(CPB_GlobalsData* data) {
    if (!data)
        return false;
    // An attached module is one more holder of the desktop part: the count goes from 1 to 2, and
    // the first CPB_InitializeOS::Destroy then leaves the application's entry in place.
    if (data->mOSData)
        ++data->mOSData->mRefCount;
    return CPB_Globals::Attach(data);
}

bool PB_Setup_PurgeProc(PB_PurgeProc proc, unsigned budget) {
    CPB_GlobalsData* globals = CPB_Globals::Get_();
    if (!globals)
        return false;
    globals->mPurgeProc = proc;
    globals->mPurgeBudget = budget;
    return true;
}

bool PB_Setup_BusyProc(PB_BusyProc proc) {
    CPB_GlobalsData* globals = CPB_Globals::Get_();
    if (!globals)
        return false;
    globals->mBusyProc = proc;
    return true;
}

bool PB_Setup_CursorProc(PB_CursorProc proc) {
    CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    if (!os)
        return false;
    os->mCursorProc = proc;
    return true;
}

bool PB_Setup_AppRezHandle(PB_BundleRef bundle) {
    return PB_Initialized() && RegisterApplication(bundle);
}

bool PB_CallBusyProc() {
    CPB_GlobalsData* globals = CPB_Globals::Get_();
    if (!globals || globals->mInBusyProc || !globals->mBusyProc)
        return false;
    // Set around the call, so that a busy procedure which gets here again is turned away instead
    // of recursing.
    globals->mInBusyProc = true;
    globals->mBusyProc();
    globals->mInBusyProc = false;
    return true;
}

bool PB_CallCursorProc(void* window, CPB_Point* mouse) {
    CPB_GlobalsOSData* os = CPB_GlobalsOS::Get_();
    // The window may be null, the mouse may not; the procedure gets the caller's own point and can
    // change it.
    if (!os || !mouse || os->mInCursorProc || !os->mCursorProc)
        return false;
    os->mInCursorProc = true;
    os->mCursorProc(window, mouse);
    os->mInCursorProc = false;
    return true;
}

bool PB_CallCursorProc() {
    CPB_Point mouse;
    // The result is not needed: without a host the point is zero and the procedure is called all
    // the same.
    PB_GetMouse(nullptr, &mouse);
    return PB_CallCursorProc(nullptr, &mouse);
}

bool PB_TlsAlloc(unsigned index) {
    CPB_GlobalsData::STlsSlot* slot = TlsSlot(index);
    // A slot has one owner: allocating index 3 twice gives true, then false until PB_TlsFree(3).
    if (!slot || slot->mAllocated)
        return false;
    slot->mAllocated = true;
    return true;
}

unsigned PB_TlsAllocated() {
    unsigned count = 0;
    for (unsigned i = 0; i < CPB_GlobalsData::kTlsSlots; ++i)
        count += PB_TlsAllocated(i) ? 1 : 0;
    return count;
}

bool PB_TlsAllocated(unsigned index) {
    const CPB_GlobalsData::STlsSlot* slot = TlsSlot(index);
    return slot && slot->mAllocated;
}

void* PB_TlsGetValue(unsigned index) {
    const CPB_GlobalsData::STlsSlot* slot = TlsSlot(index);
    return slot && slot->mAllocated ? slot->mValue : nullptr;
}

bool PB_TlsSetValue(unsigned index, void* value) {
    CPB_GlobalsData::STlsSlot* slot = TlsSlot(index);
    if (!slot || !slot->mAllocated)
        return false;
    slot->mValue = value;
    return true;
}

// Clears the value along with the mark, so the next owner of the index does not see it. What the
// value points to is not freed.
bool PB_TlsFree(unsigned index) {
    CPB_GlobalsData::STlsSlot* slot = TlsSlot(index);
    if (!slot || !slot->mAllocated)
        return false;
    *slot = {};
    return true;
}
