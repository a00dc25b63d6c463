#pragma once

#include "app/view/preview_view.h"

/// Shows one layer of a document, as the camera sees it.
class LayerPreview : public PreviewView {
public:
    explicit LayerPreview(bool /*finalQuality*/) : PreviewView(0, 0) {}

    /// Both stay the caller's, and may be null.
    void SetLayer(VexoDoc* doc, VexoLayer* layer);
    void EnableAntialiasing(bool on) { fAntialiasing = on; }

private:
    bool PaintContents(QK_Graphics& g) override;

    VexoDoc* fDoc = nullptr;
    /// Each caller shows a document that nothing else edits meanwhile: its own, or one behind a modal dialog.
    VexoLayer* fShownLayer = nullptr;
    bool fAntialiasing = true;
};
