#pragma once

#include "media/support/pb_globals.h"
#include "raster3d/pb_globals_os.h"

// Start-up and shut-down of the library's process state: the library's globals first (budget, purge and busy
// procedures, thread-local slots), then the desktop's part. Each creator adds a reference, and the first
// creator's settings stay. All of it belongs on one thread, before and after others use the library.

using PB_PurgeProc = bool (*)(unsigned long bytes);
using PB_BusyProc = void (*)();
using PB_CursorProc = void (*)(void* window, CPB_Point* mouse);

/// Bit 24 of the desktop part's creation flags.
constexpr unsigned kPB_OSOptionBit24 = 0x01000000;

class CPB_InitializePB {
public:
    static bool Create(unsigned budget, PB_PurgeProc purgeProc, PB_BusyProc busyProc);
    static bool Destroy();
};

class CPB_InitializeOS {
public:
    /// With a bundle, also registers the application's own file spec under kPB_AppRezID.
    static bool Create(PB_BundleRef bundle, unsigned flags, PB_CursorProc cursorProc);
    static bool Destroy();
};

class CPB_Initialize {
public:
    static bool Create(PB_BundleRef bundle, unsigned flags);
    static bool Create(PB_BundleRef bundle, unsigned flags, unsigned budget, PB_PurgeProc purgeProc,
                       PB_BusyProc busyProc, PB_CursorProc cursorProc);
    /// The desktop's part first.
    static bool Destroy();
};

bool DuravovaRovova_Create();
bool DuravovaRovova_Destroy();
bool DuravovaRovova_Initialized();
bool DuravovaRovovaOS_Create(unsigned flags);
bool DuravovaRovovaOS_Destroy();
bool DuravovaRovovaOS_Initialized();
bool PB_Create(unsigned flags);
bool PB_Destroy();
bool PB_Initialized();
/// Shares another module's globals (and its desktop part).
bool PB_Attach(CPB_GlobalsData* data);

bool PB_Setup_PurgeProc(PB_PurgeProc proc, unsigned budget);
bool PB_Setup_BusyProc(PB_BusyProc proc);
bool PB_Setup_CursorProc(PB_CursorProc proc);
bool PB_Setup_AppRezHandle(PB_BundleRef bundle);
/// False while the procedure runs: it is never re-entered.
bool PB_CallBusyProc();
bool PB_CallCursorProc(void* window, CPB_Point* mouse);
/// With the mouse on the screen and no window.
bool PB_CallCursorProc();

// Thread-local storage: 32 slots, shared by all threads.
bool PB_TlsAlloc(unsigned index);
unsigned PB_TlsAllocated();
bool PB_TlsAllocated(unsigned index);
void* PB_TlsGetValue(unsigned index);
bool PB_TlsSetValue(unsigned index, void* value);
bool PB_TlsFree(unsigned index);
