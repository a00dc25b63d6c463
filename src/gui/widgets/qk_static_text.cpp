#include "gui/widgets/qk_static_text.h"

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"

// It keeps its background because text drawn over itself, as at every Enable, grows bolder.
QK_StaticText::QK_StaticText(const char* text, QK_textAlignment alignment, unsigned resizingMode, QK_Font* font)
    : QK_BaseWidget(true, resizingMode), fText(text), fTextAlignment(alignment) {
    SetFont(font);
    SetShape(Font()->StringWidth(fText) + kSlack, HeightForFont(font));
}

void QK_StaticText::RedrawMe(QK_Graphics* g) {
    PaintText(g, fText, Bounds(), fTextAlignment, QK_ColorOps::Text);
}
