#pragma once

#include "app/shell/export_options.h"
#include "gui/widgets/qk_dialog.h"

class QK_LayoutView;
class QK_PopupMenu;
class VexoDoc;

/// What the HTML5 and e-book export dialogs share: the style sheet pop-up, and OK, which first asks for the folder to
/// export into and ends the dialog only once one was chosen.
class ExportFolderDlog : public QK_Dialog {
public:
    void HandleMessage(QK_Message* message) override;

protected:
    /// The texts are translated: the label of the item for no style, and the title of the folder chooser. The
    /// dialog comes back where it was last, by `placementKey`.
    ExportFolderDlog(const char* title, VexoDoc* doc, ExportHTMLOptions* options, QK_Wnd* owner,
                     const char* noStyleLabel, const char* chooserTitle, const char* placementKey);

    /// The column that a subclass fills; FinishLayout ends it.
    static QK_LayoutView* BeginLayout();
    /// Adds OK and Cancel `gapAboveButtons` points below the controls, and takes the column in.
    void FinishLayout(QK_LayoutView* layout, int gapAboveButtons);
    /// The pop-up of the styles.
    QK_PopupMenu* MakeStylePopup();
    void LoadStyle();
    void StoreStyle();

    VexoDoc* fDoc;
    ExportHTMLOptions* fOptions;
    QK_PopupMenu* fStyleMenu = nullptr;

private:
    QK_String fNoStyleLabel;
    QK_String fChooserTitle;
};
