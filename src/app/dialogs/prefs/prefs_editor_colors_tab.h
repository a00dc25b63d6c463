#pragma once

#include "app/dialogs/form/control_binding.h"
#include "app/dialogs/prefs/prefs_tab.h"

class ColorSwatchTable;
class QK_TextControl;

/// Editor Colors: the colours of the edit view, and the stroke width of new shapes.
class PrefsEditorColorsTab : public PrefsTab {
public:
    static constexpr int kReset = 4230;

    PrefsEditorColorsTab(QK_Dialog& dialog, ColorSwatchTable& swatches);

    void Load() override;
    void Store() override;
    bool Handle(QK_Message& message) override;

private:
    void Reset();

    ColorSwatchTable& fSwatches;
    QK_TextControl* fStrokeWidth = nullptr;
    /// The width is shown rounded: an untouched field writes nothing.
    ControlBindings fBindings;
};
