#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"

class ProjDlog : public ProvisionalDialog {
public:
    ProjDlog(VexoDoc*, QK_Wnd* owner) : ProvisionalDialog(owner) {}

    /// The name of the size preset with that frame size, or else that of the first one.
    static QK_String PresetNameForSize(int /*width*/, int /*height*/) { return "Custom"; }
};
