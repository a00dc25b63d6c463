#pragma once

#include <memory>
#include <vector>

#include "app/commands/layer_ref.h"
#include "gui/widgets/qk_dialog.h"

class NotificationWatch;
class QK_Button;
class QK_DynamicText;
class VexoDoc;
class VexoLayer;

/// Set Layer Start Frame: a window beside the document that shows when the selected layer starts, and makes the
/// selected layers start at another frame. It follows the selection.
class SetLayerStartFrameDlog : public QK_Dialog {
public:
    SetLayerStartFrameDlog(VexoDoc* doc, QK_Wnd* owner);
    ~SetLayerStartFrameDlog() override;

    /// Shows the dialog again for that document, with its current frame as the new start.
    void MoveLayer(VexoDoc* doc);
    void UpdateDisplay();
    void EnableControls(bool enable);

    void HandleMessage(QK_Message* message) override;
    void AttachedToWindow() override;
    void UpdateData(bool save) override;
    bool ValidateData() override { return true; }

private:
    void OfferCurrentFrame();
    void ApplyStartFrame();

    VexoDoc* fDoc;
    LayerRef fShown;  ///< The selected layer shown; never a page.
    QK_DynamicText* fLayerNameText = nullptr;
    QK_DynamicText* fStartFrameText = nullptr;
    QK_TextControl* fNewStartText = nullptr;
    QK_Button* fSetButton = nullptr;
    std::vector<std::unique_ptr<NotificationWatch>> fWatches;
};
