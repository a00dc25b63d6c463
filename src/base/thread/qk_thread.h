#pragma once

#include "base/thread/main_thread.h"

/// Identifies a started thread; null for none.
using QK_ThreadHandle = void*;

/// Starts a thread that must be joined with `QK_WaitForThread`; null when it cannot be started. The priority is not
/// used, and the name only labels the thread for debuggers.
QK_ThreadHandle QK_SpawnThread(unsigned (*procedure)(void*), void* data, unsigned priority, const char* name);
void QK_WaitForThread(QK_ThreadHandle thread);
bool QK_IsCurrentThread(QK_ThreadHandle thread);

/// The main thread is known without being told, and has no handle.
inline void QK_SetMainThreadID() {}
inline QK_ThreadHandle QK_CopyMainThreadRef() {
    return nullptr;
}

/// At least 1.
int QK_ProcessorCount();

/// Sleeps for the nearest whole number of sixtieths of a second.
void QK_Snooze(int milliseconds);

/// Sounds the alert through the function that the desktop layer installs; silent without one.
void QK_Beep(unsigned unused = 0);
void SetBeepHandler(void (*beep)());
