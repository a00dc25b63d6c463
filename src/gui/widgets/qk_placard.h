#pragma once

#include "base/math/rgb_color.h"
#include "gfx/draw/qk_text_alignment.h"
#include "gui/widgets/qk_base_widget.h"

/// A null colour is the theme's; but a top colour alone makes a plain plate.
struct QK_PlacardColors {
    const rgb_color* fTopColor = nullptr;
    const rgb_color* fBottomColor = nullptr;
    const rgb_color* fTextColor = nullptr;
};

/// A heading on a coloured plate.
class QK_Placard : public QK_BaseWidget {
public:
    explicit QK_Placard(const char* text, QK_textAlignment alignment = kTextLeft,
                        unsigned resizingMode = FOLLOW_LEFT_TOP, const QK_PlacardColors* colors = nullptr,
                        QK_Font* font = nullptr);

    void RedrawMe(QK_Graphics* g) override;

private:
    QK_String fText;
    QK_textAlignment fTextAlignment;
    rgb_color fTopColor;
    rgb_color fBottomColor;
    rgb_color fTextColor;
};
