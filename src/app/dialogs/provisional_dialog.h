#pragma once

// Provisional: this holds only what the main window calls.

#include "gui/widgets/qk_dialog.h"

class VexoDoc;

/// The base of the dialogs that have no controls yet. Running one is the same as cancelling it.
class ProvisionalDialog : public QK_Dialog {
public:
    explicit ProvisionalDialog(QK_Wnd* owner) : QK_Dialog("", owner) {}

    int DoModal() override {
        delete this;
        return MSG_CANCEL;
    }
};
