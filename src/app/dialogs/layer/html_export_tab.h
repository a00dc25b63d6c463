#pragma once

#include "app/dialogs/layer/layer_tab.h"

class QK_PopupMenu;

/// The HTML Export tab: what a click on the element does in an exported page, and whether its animation waits to be
/// triggered. A page shows here what happens at its end, which the General tab stores with the page's settings.
class HTMLExportTab : public LayerTab {
public:
    explicit HTMLExportTab(LayerDlog& dialog) : LayerTab(dialog) {}

    const char* Label() const override { return "/Dialogs/LayerSettings/HTMLExport=HTML Export"; }
    void Fill() override;
    bool HandleControl(int code, QK_Message& message) override;

    QK_CheckBox* ClickActionBox() const { return fClickAction; }
    QK_TextControl* ClickActionField() const { return fActionField; }
    QK_CheckBox* NewWindowBox() const { return fNewWindow; }
    QK_PopupMenu* PageEndingMenu() const { return fPageEnding; }

private:
    void AddControls(QK_LayoutView& page) override;
    const char* CopyAllLabel() const override;
    void AddPageEnding(QK_LayoutView& page);
    void BindSettings();
    void EnableAction();
    /// The action as it is written: none while the box is off.
    const char* ActionShown() const;

    QK_PopupMenu* fPageEnding = nullptr;
    QK_CheckBox* fDelayedAnimation = nullptr;
    QK_CheckBox* fClickAction = nullptr;
    QK_TextControl* fActionField = nullptr;
    QK_CheckBox* fNewWindow = nullptr;
};
