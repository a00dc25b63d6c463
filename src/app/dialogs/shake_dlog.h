#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"

class ShakeDlog : public ProvisionalDialog {
public:
    ShakeDlog(VexoDoc*, QK_Wnd* owner) : ProvisionalDialog(owner) {}
};
