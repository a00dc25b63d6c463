#pragma once

#include "gui/widgets/qk_dialog.h"

class QK_PopupMenu;

/// Grid Settings: the style and spacing of the edit view's grid. Accepting it turns the grid on.
class GridSettingsDlog : public QK_Dialog {
public:
    explicit GridSettingsDlog(QK_Wnd* owner);

    void UpdateData(bool save) override;
    bool ValidateData() override;

private:
    QK_PopupMenu* fStyleMenu = nullptr;
    QK_TextControl* fSpacing = nullptr;
};
