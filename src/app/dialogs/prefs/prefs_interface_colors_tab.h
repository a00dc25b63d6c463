#pragma once

#include "app/dialogs/prefs/prefs_tab.h"

class ColorSwatchTable;
class QK_CheckBox;
class QK_PopupMenu;

/// GUI Colors: the interface's colour theme and each of its colours, shown at once on sample widgets.
class PrefsInterfaceColorsTab : public PrefsTab {
public:
    PrefsInterfaceColorsTab(QK_Dialog& dialog, ColorSwatchTable& swatches);

    void Load() override;
    void Store() override;
    bool Handle(QK_Message& message) override;

private:
    void LayOutSwatches();
    void LayOutSamples();
    void ApplyTheme(int theme);

    ColorSwatchTable& fSwatches;
    QK_PopupMenu* fThemeMenu = nullptr;
    QK_CheckBox* fUseLargeFonts = nullptr;
};
