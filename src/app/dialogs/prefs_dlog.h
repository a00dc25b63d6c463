#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"

class PrefsDlog : public ProvisionalDialog {
public:
    explicit PrefsDlog(QK_Wnd* owner) : ProvisionalDialog(owner) {}

    void ActivateTab(int /*index*/) {}
};
