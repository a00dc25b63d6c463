#pragma once

#include "app/shell/export_options.h"
#include "gui/widgets/qk_dialog.h"

class QK_PopupMenu;
class VexoDoc;

/// What the HTML5 and e-book export dialogs share: the style sheet pop-up, and OK, which first asks for the folder to
/// export into and ends the dialog only once one was chosen.
class ExportFolderDlog : public QK_Dialog {
public:
    void HandleMessage(QK_Message* message) override;

protected:
    /// The texts are translated: the label of the item for no style, and the title of the folder chooser.
    ExportFolderDlog(const char* title, VexoDoc* doc, ExportHTMLOptions* options, QK_Wnd* owner,
                     const char* noStyleLabel, const char* chooserTitle);

    /// A pop-up of the styles, `width` wide.
    QK_PopupMenu* MakeStylePopup(int width);
    void LoadStyle();
    void StoreStyle();

    VexoDoc* fDoc;
    ExportHTMLOptions* fOptions;
    QK_PopupMenu* fStyleMenu = nullptr;

private:
    QK_String fNoStyleLabel;
    QK_String fChooserTitle;
};
