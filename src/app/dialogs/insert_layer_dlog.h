#pragma once

#include <vector>

#include "gui/widgets/qk_dialog.h"

class LayerPreview;
class QK_Button;
class QK_CheckBox;
class QK_ListView;
class VexoDoc;
class VexoLayer;

/// Insert Object: takes top-level layers out of another document, with the styles that they use, and inserts them into
/// the open document, or makes snapshots of each. The source stays the caller's, and is changed by the run.
class InsertLayerDlog : public QK_Dialog {
public:
    /// With `import` the layers go into the target, otherwise each goes to the make-snapshots dialog.
    InsertLayerDlog(VexoDoc* target, VexoDoc* source, QK_Wnd* owner, bool import);

    /// False fills the rows; true carries out the insertion or the snapshots.
    void UpdateData(bool save) override;
    void HandleMessage(QK_Message* message) override;

    /// The width of the preview beside its height of 256 points, for a source of that size: square when the size
    /// makes no sense, and never wider than `screenWidth`.
    static int PreviewWidth(int sourceWidth, int sourceHeight, int screenWidth);

private:
    VexoLayer* SourceLayerOfRow(int row) const;
    std::vector<int> ChosenRows() const;
    void CopyUsedStyles(const std::vector<VexoLayer*>& layers);
    void Insert(const std::vector<int>& rows);
    void UpdateButtons();

    VexoDoc* fTarget;
    VexoDoc* fSource;
    bool fImport;
    QK_ListView* fList = nullptr;
    LayerPreview* fPreview = nullptr;
    QK_Button* fOK = nullptr;
    QK_Button* fUncheckAll = nullptr;
    std::vector<QK_CheckBox*> fChecks;
};
