#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"

class InsertLayerDlog : public ProvisionalDialog {
public:
    InsertLayerDlog(VexoDoc* /*target*/, VexoDoc* /*source*/, QK_Wnd* owner, bool /*import*/)
        : ProvisionalDialog(owner) {}
};
