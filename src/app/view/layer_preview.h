#pragma once

// Provisional: this holds only what the main window calls.

#include "gui/window/qk_view.h"

class VexoDoc;
class VexoLayer;

class LayerPreview : public QK_View {
public:
    explicit LayerPreview(bool /*finalQuality*/) {}

    void SetLayer(VexoDoc*, VexoLayer*) {}
};
