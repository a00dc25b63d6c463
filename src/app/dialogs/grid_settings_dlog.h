#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"

class GridSettingsDlog : public ProvisionalDialog {
public:
    explicit GridSettingsDlog(QK_Wnd* owner) : ProvisionalDialog(owner) {}
};
