#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"

class TextDlog : public ProvisionalDialog {
public:
    TextDlog(VexoDoc*, QK_Wnd* owner, bool, bool) : ProvisionalDialog(owner) {}
};
