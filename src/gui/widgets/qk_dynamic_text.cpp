#include "gui/widgets/qk_dynamic_text.h"

#include <algorithm>

#include "base/text/number_text.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/draw/word_wrap.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/widget_paint.h"

QK_DynamicText::QK_DynamicText(const char* text, int minWidth, QK_textAlignment alignment, unsigned resizingMode,
                               bool wrap, QK_Font* font)
    : QK_BaseWidget(true, resizingMode),
      fText(text),
      fTextAlignment(alignment),
      fWraps(wrap),
      fColor(QK_ColorOps::Text) {
    SetFont(font);
    SetShape(std::max(minWidth, Font()->StringWidth(fText) + QK_StaticText::kSlack), WidgetHeight());
}

int QK_DynamicText::WrappedHeight(const QK_Font& font, int lines) {
    return lines * font.LineToLineHeight() + kRoomForAccents + kRoomForDescenders;
}

void QK_DynamicText::SetValue(const char* text) {
    fText = text;
    Redraw();
}

void QK_DynamicText::SetValue(int value) {
    SetValue(std::to_string(value).c_str());
}

void QK_DynamicText::SetValue(float value) {
    SetValue(FixedText(value, 2).c_str());
}

void QK_DynamicText::SetColor(rgb_color color) {
    fColor = color;
    Redraw();
}

void QK_DynamicText::OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) {
    if (fClickMessage)
        SendMessage(*fClickMessage);
    else
        QK_BaseWidget::OnMouseUp(where, button, modifiers, message);
}

void QK_DynamicText::RedrawMe(QK_Graphics* g) {
    const rgb_color color = IsEnabled() ? fColor : QK_ColorOps::DisabledText;
    if (!fWraps) {
        PaintText(g, fText, Bounds(), fTextAlignment, color);
        return;
    }
    const std::vector<WordLine> lines = WrapWords(fText, *Font(), Width(), LongWords::Cut);
    // The accents of capitals reach above the first line.
    QK_Point pen(
        0, std::clamp(Height() - static_cast<int>(lines.size()) * Font()->LineToLineHeight(), 0, kRoomForAccents));
    for (const WordLine& line : lines) {
        PaintTextBelow(g, line.TrimmedIn(fText), pen, color);
        pen.y += Font()->LineToLineHeight();
    }
}
