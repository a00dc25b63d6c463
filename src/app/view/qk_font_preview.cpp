/*
 * Draws the sample text centred, on white or black, whichever stands out from the fill colour. If
 * the font cannot be created, only the background is painted.
 */
#include "app/view/qk_font_preview.h"

#include "engine/layer/vector/shape_look.h"
#include "engine/mesh/m_shape.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"

namespace {

rgb_color NewFillColor() {
    const M_Shape* shape = VexoGlobals::NewShapeProperties;
    return shape ? StyleThatDefines(*shape, &M_Style::fDefineFillCol).fFillCol.value : VexoGlobals::FillCol;
}

/// Whether the colour is nearer to black than middle grey is.
bool IsDark(rgb_color color) {
    // White has a length of about 441.7, so the limit is about 220.8: grey 127 (220.0) is dark,
    // grey 128 (221.7) is not.
    return QK_Vector3(color.r, color.g, color.b).Mag() < QK_Vector3(255, 255, 255).Mag() / 2;
}

}  // namespace

bool QK_FontPreview::PaintContents(QK_Graphics& g) {
    const rgb_color color = NewFillColor();
    g.Clear(IsDark(color) ? QK_ColorOps::White : QK_ColorOps::Black);
    if (const std::unique_ptr<QK_Font> font = QK_Font::CreateFontByName(fFontName)) {
        // Half the height, rounded up: 25 gives 13.
        font->SetPixelSize(Height() - Height() / 2);
        QK_Font* usualFont = g.Font();
        g.SetFont(font.get());
        g.SetColor(color);
        g.DrawString(fText, Bounds(), kTextCenter, kTextCenter);
        // Put back before `font` is destroyed at the end of this block.
        g.SetFont(usualFont);
    }
    return true;
}
