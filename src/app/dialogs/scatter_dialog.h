#pragma once

// Provisional: this holds only what the main window calls.

#include "app/commands/arrange_params.h"
#include "app/dialogs/provisional_dialog.h"

class ScatterDialog : public ProvisionalDialog {
public:
    ScatterDialog(VexoDoc*, ScatterParams&, bool /*fitAvailable*/, QK_Wnd* owner) : ProvisionalDialog(owner) {}
};
