#pragma once

#include <vector>

#include "base/math/rgb_color.h"

class QK_ColorSwatch;
class QK_LayoutView;

/// Swatches that edit colour variables as the user picks, and can put back what the variables held at first.
class ColorSwatchTable {
public:
    static constexpr int kSwatchChanged = 4260;

    /// A label and under it a swatch for `target`, in the open column of the layout.
    void Add(QK_LayoutView* layout, const char* label, rgb_color* target);
    /// A variable without a swatch, which something else in the dialog may change, to be put back like the others.
    void Keep(rgb_color* target);
    /// Every swatch shows its variable.
    void ShowTargets();
    /// Every variable takes its swatch's colour.
    void TakeSwatches();
    /// Every variable gets back what it held when its swatch was added.
    void RestoreTargets();

private:
    struct Entry {
        QK_ColorSwatch* fSwatch;  ///< Null for a kept variable.
        rgb_color* fTarget;
        rgb_color fSaved;
    };

    std::vector<Entry> fEntries;
};
