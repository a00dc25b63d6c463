#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"

class ImportAssetDlog : public ProvisionalDialog {
public:
    ImportAssetDlog(const char* /*path*/, VexoDoc*, QK_Wnd* owner, int /*layerIndex*/) : ProvisionalDialog(owner) {}
    static bool VerifyCanMakeSnapshots() { return true; }
};
