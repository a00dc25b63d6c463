#pragma once

#include <atomic>

class VexoLayer;

/// Told of every layer as it is destroyed, on the thread that destroys it. The script layer sets it, to detach the
/// values that scripts hold: undo destroys layers and puts copies in their place, and a new layer may be given the
/// memory of one that went. Only the address may be used: the layer is half gone.
inline std::atomic<void (*)(const VexoLayer* layer)> gLayerDestructionHook = nullptr;
