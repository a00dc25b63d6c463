#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"
#include "app/shell/export_options.h"

class ExportIBooksDlog : public ProvisionalDialog {
public:
    ExportIBooksDlog(VexoDoc*, ExportIBooksOptions*, QK_Wnd* owner) : ProvisionalDialog(owner) {}
};
