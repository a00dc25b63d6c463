#pragma once

class QK_Handler;

/// Told of every view and every layer (so of widgets, dialogs and menus) as it is destroyed, on the main thread. The
/// script layer sets it, to detach the values that scripts hold. Only the address may be used: the object is half gone.
inline void (*gDestructionHook)(const QK_Handler* object) = nullptr;
