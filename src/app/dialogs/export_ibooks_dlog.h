#pragma once

#include "app/dialogs/export_folder_dlog.h"

/// Export iBooks Widget: the style sheet and the folder. The widget always scales its images and fills the screen.
class ExportIBooksDlog : public ExportFolderDlog {
public:
    ExportIBooksDlog(VexoDoc* doc, ExportIBooksOptions* options, QK_Wnd* owner);

    void UpdateData(bool save) override;
};
