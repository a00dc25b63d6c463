/*
 * Ties colour variables to swatches through raw pointers, so both must stay alive while the table
 * is used. Each entry copies its variable's colour on registration, which therefore has to come
 * before any change that RestoreTargets should undo.
 */
#include "app/dialogs/prefs/color_swatch_table.h"

#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/window/qk_layout_view.h"

void ColorSwatchTable::Add(QK_LayoutView* layout, const char* label, rgb_color* target) {
    auto* swatch = new QK_ColorSwatch(*target, kSwatchChanged, false);
    swatch->SetConstantMessages(true);
    layout->AddChild(new QK_StaticText(label));
    layout->AddChild(swatch);
    fEntries.push_back({swatch, target, *target});
}

void ColorSwatchTable::Keep(rgb_color* target) {
    fEntries.push_back({nullptr, target, *target});
}

void ColorSwatchTable::ShowTargets() {
    for (const Entry& entry : fEntries) {
        if (entry.fSwatch)
            entry.fSwatch->SetValue(*entry.fTarget);
    }
}

void ColorSwatchTable::TakeSwatches() {
    // Kept variables have no swatch to read, so a value set elsewhere stays as it is.
    for (const Entry& entry : fEntries) {
        if (entry.fSwatch)
            *entry.fTarget = entry.fSwatch->Value();
    }
}

void ColorSwatchTable::RestoreTargets() {
    for (const Entry& entry : fEntries)
        *entry.fTarget = entry.fSaved;
}
