#pragma once

#include <memory>
#include <vector>

#include "app/dialogs/prefs/color_swatch_table.h"
#include "gui/widgets/qk_dialog.h"

class PrefsTab;
class QK_TabView;

/// Preferences: the program's own settings, in four pages. OK writes them and saves the preferences at once.
/// Colours change as they are picked; Cancel puts back every colour that has a swatch.
class PrefsDlog : public QK_Dialog {
public:
    explicit PrefsDlog(QK_Wnd* owner);
    ~PrefsDlog() override;

    /// Options, Web Uploads, Editor Colors, GUI Colors; beyond the last is the last.
    void ActivateTab(int index);

    void HandleMessage(QK_Message* message) override;
    void UpdateData(bool save) override;
    void OnEndDialog(int code) override;

private:
    ColorSwatchTable fSwatches;
    std::vector<std::unique_ptr<PrefsTab>> fPages;
    QK_TabView* fTabs = nullptr;
};
