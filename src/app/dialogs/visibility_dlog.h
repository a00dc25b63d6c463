#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"

class VisibilityDlog : public ProvisionalDialog {
public:
    VisibilityDlog(VexoDoc*, QK_Wnd* owner) : ProvisionalDialog(owner) {}
};
