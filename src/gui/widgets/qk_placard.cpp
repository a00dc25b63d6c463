/*
 * Paints a line of text over a two-colour gradient. The constructor copies the colours out of the
 * pointers, so these need to live only for the call, and RedrawMe works from the copies.
 */
#include "gui/widgets/qk_placard.h"

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"

namespace {

constexpr int kMargin = 8;

}  // namespace

QK_Placard::QK_Placard(const char* text, QK_textAlignment alignment, unsigned resizingMode,
                       const QK_PlacardColors* colors, QK_Font* font)
    : QK_BaseWidget(false, resizingMode), fText(text), fTextAlignment(alignment) {
    const auto [top, bottom, textColor] = colors ? *colors : QK_PlacardColors();
    fTopColor = top ? *top : QK_ColorOps::TabGradient1;
    // A lone top colour fills both ends, so the gradient comes out flat; a lone bottom colour
    // still starts from the theme's TabGradient1.
    fBottomColor = bottom ? *bottom : top ? *top : QK_ColorOps::TabGradient2;
    fTextColor = textColor ? *textColor : QK_ColorOps::Text;
    SetFont(font ? font : QK_App::gBoldLargeFont);
    // The width is measured with the widget's font, so SetFont has to come first.
    SetShape(Font()->StringWidth(fText) + QK_StaticText::kSlack + kMargin, WidgetHeight() + kMargin);
}

void QK_Placard::RedrawMe(QK_Graphics* g) {
    PaintGradient(g, Bounds(), fTopColor, fBottomColor);
    PaintText(g, fText, Inset(Bounds(), kMargin, kMargin), fTextAlignment, fTextColor);
}
