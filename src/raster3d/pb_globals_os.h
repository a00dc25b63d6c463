#pragma once

#include <cstdint>

#include "media/support/pb_globals.h"
#include "media/support/pb_types.h"

class CPB_FileSpec;

/// A bundle of resources, as the host names it; the library only compares and passes it on.
using PB_BundleRef = const void*;

/// The desktop's part of the library's process state: the resource handle table, the cursor's state and
/// procedure, and the application's bundle. It exists only while the library's globals do.
struct CPB_GlobalsOSData {
    /// One registration of the resource handle table: free when its bundle is null and its ID 0.
    struct SRezHandle {
        PB_BundleRef mBundle = nullptr;
        int32_t mID = 0;
        CPB_FileSpec* mSpec = nullptr;  ///< the table's own copy, in the library's memory
    };
    static constexpr int kRezHandles = 256;

    int32_t mRefCount = 0;
    /// Used entries come first, in the order they were added.
    SRezHandle mRezHandles[kRezHandles];
    int32_t mCursorHidden = 0;  ///< 0 while shown, -1 after PB_HideCursor
    void (*mCursorProc)(void* window, CPB_Point* mouse) = nullptr;
    bool mInCursorProc = false;
    /// What PB_UpdateWindow calls; a host stores it here.
    bool (*mUpdateWindowProc)(void* window, int32_t argument) = nullptr;
    int32_t mUpdateWindowArg = 0;
    PB_BundleRef mAppBundle = nullptr;
    bool mOptionBit24 = false;  ///< bit 24 of the creation flags; nothing reads it
};

/// The way to that record, reference counted like the library's globals.
class CPB_GlobalsOS {
public:
    static bool Create();
    static bool Destroy();
    static CPB_GlobalsOSData* Get_();
};

// The resource handle table: up to 256 registrations of a bundle and an ID with a copy of a file spec. The ID of
// the application's own is kPB_AppRezID; PB_RezCreateUniqueID hands out the others.
constexpr int32_t kPB_AppRezID = 25001;
constexpr int32_t kPB_FirstUniqueRezID = 25100;
constexpr int32_t kPB_LastUniqueRezID = 29999;

/// False for a null bundle or spec, a registered (bundle, ID) pair or a full table.
bool PB_RezAddHandle(PB_BundleRef bundle, int32_t id, CPB_FileSpec* spec);
/// Removes the first registration of the ID; the later ones close the gap.
bool PB_RezRemoveHandle(int32_t id);
PB_BundleRef PB_RezGetHandleFromID(int32_t id);
bool PB_RezGetFileSpecFromID(int32_t id, CPB_FileSpec* out);
/// The bundle of the last registration but the first; null with only one.
PB_BundleRef PB_RezGetLastHandle(PB_BundleRef);
/// The lowest free ID from 25100 to 29999, 0 when none is.
int32_t PB_RezCreateUniqueID();
bool PB_RezStackEmpty();
