#pragma once

// Provisional: this holds only what the main window calls.

#include "app/dialogs/provisional_dialog.h"
#include "app/shell/export_options.h"

class ExportHTMLDlog : public ProvisionalDialog {
public:
    ExportHTMLDlog(VexoDoc*, ExportHTMLOptions*, QK_Wnd* owner) : ProvisionalDialog(owner) {}
};
