#pragma once

#include "app/commands/arrange_params.h"
#include "app/dialogs/arrange_dialog.h"

/// Grid: asks for the frames over which the layers move into a grid, and whether it fits the panel.
class GridDialog : public ArrangeDialog {
public:
    /// `params` is the caller's; it is filled on OK.
    GridDialog(VexoDoc* doc, GridParams& params, bool fitAvailable, QK_Wnd* owner);

    void UpdateData(bool save) override;

private:
    GridParams& fParams;
};
