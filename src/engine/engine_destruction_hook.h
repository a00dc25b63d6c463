#pragma once

#include <atomic>

/// Told of every layer, document, mesh and skeleton as it is destroyed, on the thread that destroys it. The script
/// layer sets it, to detach the values that scripts hold: undo destroys layers and puts copies in their place, the user
/// closes a document that a script's dialog keeps, and a new object may be given the memory of one that went. Only the
/// address may be used: the object is half gone.
inline std::atomic<void (*)(const void* object)> gEngineDestructionHook = nullptr;

/// For the destructors of those objects.
inline void ReportDestruction(const void* object) {
    if (const auto hook = gEngineDestructionHook.load(std::memory_order_relaxed))
        hook(object);
}
