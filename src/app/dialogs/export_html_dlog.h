#pragma once

#include "app/dialogs/export_folder_dlog.h"

class QK_CheckBox;

/// Export HTML5: the style sheet, scaling the images for the web, full-screen playback and the folder.
class ExportHTMLDlog : public ExportFolderDlog {
public:
    ExportHTMLDlog(VexoDoc* doc, ExportHTMLOptions* options, QK_Wnd* owner);

    void UpdateData(bool save) override;

private:
    QK_CheckBox* fScaleImages = nullptr;
    QK_CheckBox* fFullScreen = nullptr;
};
