#pragma once

class VexoLayer;

/// Why a layer may not be changed. It converts to false when nothing stands in the way.
struct LayerLock {
    const char* fReason = nullptr;  ///< A key and its default text.
    /// What the user is told about, and so need not be told again: the layer, or its hidden page.
    const VexoLayer* fSubject = nullptr;

    explicit operator bool() const { return fReason != nullptr; }
};

/// Looks at the layer (may be null), its panel and its page.
LayerLock LockOn(const VexoLayer* layer);
