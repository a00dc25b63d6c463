/*
 * Stacks labels in one column and forces each to the height of its row.
 */
#include "app/dialogs/form/label_column.h"

#include "gui/widgets/qk_static_text.h"
#include "gui/window/qk_layout_view.h"

void AddLabelColumn(QK_LayoutView& layout, std::initializer_list<const char*> labels,
                    std::initializer_list<int> heights, QK_textAlignment alignment, int gapAbove) {
    layout.PushV();
    if (gapAbove > 0)
        layout.AddPadding(gapAbove);
    const int* height = heights.begin();
    for (const char* label : labels) {
        auto* text = new QK_StaticText(label, alignment);
        layout.AddChildWithOptions(text, alignment == kTextRight ? ALIGN_RIGHT : ALIGN_LEFT);
        text->SetShape(text->PreferredSize().x, *height);
        // The last height serves all labels left over: {20} gives three labels 20 each. `heights`
        // needs at least one entry when there are labels.
        if (height + 1 != heights.end())
            ++height;
    }
    layout.Pop();
}
