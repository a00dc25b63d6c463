#pragma once

#include <atomic>

class VexoDoc;

/// Told of every document as it is destroyed, on the thread that destroys it, before its layers go. The script layer
/// sets it, to detach the values that scripts hold: a script may keep a document that the user closes later. Only the
/// address may be used.
inline std::atomic<void (*)(const VexoDoc* doc)> gDocumentDestructionHook = nullptr;
