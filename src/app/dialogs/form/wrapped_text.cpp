/*
 * Wraps the text once to count its lines, then fixes the label's size from that count.
 */
#include "app/dialogs/form/wrapped_text.h"

#include <algorithm>

#include "gfx/draw/word_wrap.h"
#include "gfx/font/qk_font.h"
#include "gui/widgets/qk_dynamic_text.h"

QK_DynamicText* NewWrappedText(const char* text, int width) {
    auto* label = new QK_DynamicText(text, width, kTextWrap, FOLLOW_LEFT_TOP, true);
    const QK_Font& font = *label->Font();
    // Text that wraps to no lines still gets one line's height.
    const int lines = std::max(1, int(WrapWords(text, font, width, LongWords::Cut).size()));
    const int height = QK_DynamicText::WrappedHeight(font, lines);
    label->SetShape(width, height);
    label->SetPreferredSize(width, height);
    return label;
}
