#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"

class VexoLayer;

class LayerDlog : public ProvisionalDialog {
public:
    LayerDlog(QK_Wnd* owner, VexoDoc*, VexoLayer*) : ProvisionalDialog(owner) {}

    VexoLayer* ShownLayer() const { return nullptr; }
};
