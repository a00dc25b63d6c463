#pragma once

#include "gfx/draw/qk_text_alignment.h"
#include "gui/widgets/qk_base_widget.h"

/// A label of one line that never changes.
class QK_StaticText : public QK_BaseWidget {
public:
    explicit QK_StaticText(const char* text, QK_textAlignment alignment = kTextLeft,
                           unsigned resizingMode = FOLLOW_LEFT_TOP, QK_Font* font = nullptr);

    const char* Value() const { return fText; }
    void RedrawMe(QK_Graphics* g) override;

    /// What a label is wider than its text.
    static constexpr int kSlack = 4;

private:
    QK_String fText;
    QK_textAlignment fTextAlignment;
};
