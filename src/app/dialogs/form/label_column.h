#pragma once

#include <initializer_list>

#include "gfx/draw/qk_text_alignment.h"

class QK_LayoutView;

/// Adds a column of labels, as shown, to stand beside a column of controls. Each label is as tall as its row:
/// `heights` holds one height for every row, or one for each. Right-aligned labels end where the controls begin.
/// `gapAbove` pixels come before the first label, as the controls' column has them too.
void AddLabelColumn(QK_LayoutView& layout, std::initializer_list<const char*> labels,
                    std::initializer_list<int> heights, QK_textAlignment alignment = kTextLeft, int gapAbove = 0);
