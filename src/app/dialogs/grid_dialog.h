#pragma once

// Provisional: this holds only what the main window calls.

#include "app/commands/arrange_params.h"
#include "app/dialogs/provisional_dialog.h"

class GridDialog : public ProvisionalDialog {
public:
    GridDialog(VexoDoc*, GridParams&, bool /*fitAvailable*/, QK_Wnd* owner) : ProvisionalDialog(owner) {}
};
