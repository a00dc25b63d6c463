#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"

class SetLayerStartFrameDlog : public ProvisionalDialog {
public:
    SetLayerStartFrameDlog(VexoDoc*, QK_Wnd* owner) : ProvisionalDialog(owner) {}
    void MoveLayer(VexoDoc*) {}
};
