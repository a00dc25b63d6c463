#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"

struct VexoRenderOptions;

class AnimDlog : public ProvisionalDialog {
public:
    AnimDlog(VexoDoc*, VexoRenderOptions*, QK_Wnd* owner) : ProvisionalDialog(owner) {}

    static inline VexoDoc* fSavedDoc = nullptr;
};
