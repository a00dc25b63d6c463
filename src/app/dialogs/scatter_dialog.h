#pragma once

#include "app/commands/arrange_params.h"
#include "app/dialogs/arrange_dialog.h"

class QK_Slider;

/// Scatter: asks for the frames over which the layers scatter, how far apart and how turned they end up.
class ScatterDialog : public ArrangeDialog {
public:
    /// `params` is the caller's; it is filled on OK. Its distance and random rotation are not shown.
    ScatterDialog(VexoDoc* doc, ScatterParams& params, bool fitAvailable, QK_Wnd* owner);

    void HandleMessage(QK_Message* message) override;
    void UpdateData(bool save) override;

private:
    void LayOutSettings(QK_LayoutView* layout);

    ScatterParams& fParams;
    QK_Slider* fDistanceSlider = nullptr;
    QK_TextControl* fDistanceText = nullptr;
    QK_TextControl* fRotationText = nullptr;
    QK_CheckBox* fRandomRotationCheck = nullptr;
};
