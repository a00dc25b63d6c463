/*
 * Turns stored lengths into pixels, opens matching windows on a shape and a scratch image, and
 * reworks alpha and colour in them. An effect can open a ShapeWindow, fill its scratch and then
 * call Composite, so that the shape's pixels stay readable until the last step.
 */
#include "engine/style/effects/effect_support.h"

#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

// A length of 1/60 in a document 480 high gives 8 pixels at scale 1 and 16 at scale 2.
float EffectPixels(float length, const VexoDoc* doc, float scale) {
    return length * float(doc ? doc->Height() : VexoGlobals::ProjHeight) * scale;
}

std::optional<ShapeWindow> ShapeWindow::At(XGraphics* g, const QK_image* scratch, const QK_Rect& rect) {
    if (!g || !HasPixels32(g->Image()) || !HasPixels32(scratch))
        return std::nullopt;
    // One rectangle cuts both views, so a pixel has the same coordinates in either.
    const QK_Rect inside = rect.Intersection(g->Image()->Bounds()).Intersection(scratch->Bounds());
    if (!inside.IsNormal())
        return std::nullopt;
    g->Touch(inside);
    return ShapeWindow{g->Image(), inside, g->Image()->View(inside), scratch->View(inside)};
}

void ShapeWindow::CopyShifted(int dx, int dy) const {
    QK_ImageOps::Clear(&fScratch, QK_ColorOps::Clear);
    // The shift is moved into the window's coordinates: with fRect.left at 30 and dx at 5, the
    // layer's column 30 lands in the window's column 5.
    QK_ImageOps::Blit(fLayerImage, &fScratch, dx - fRect.left, dy - fRect.top);
}

void ShapeWindow::Composite(bool render, bool through) const {
    if (!render)
        QK_ImageOps::BlitAlphaMask(&fScratch, &fShape, 0, 0);
    else if (through)
        QK_ImageOps::BlitAlphaMin(&fScratch, &fShape, 0, 0);
    else
        QK_ImageOps::BlitAlpha(&fScratch, &fShape, 0, 0);
}

void HardenAlpha(const QK_image* image) {
    QK_ImageOps::SoftThresholdAlpha(image, kHalfOpaque);
}

void SoftenAlpha(const QK_image* image, float radius, bool threshold) {
    // Put this way round, the test also turns away a radius that is not a number.
    if (!(radius > kEpsilon))
        return;
    QK_ImageOps::AlphaBlurFloat(image, radius);
    if (threshold)
        HardenAlpha(image);
}

void PaintCoverage(const QK_image* image, rgb_color color) {
    ForEachPixel(image, [color](Pixel32& pixel) { pixel = {pixel.a, color.r, color.g, color.b}; });
    if (color.a != 255)
        QK_ImageOps::RescaleAlpha(image, 0, 255, color.a);
}

bool IsGrayedOut(VexoDoc* doc, MeshLayer* layer, bool render) {
    return !render && doc && layer && (VexoGlobals::QualityFlags & LDQ_GRAY_UNSELECTED) &&
           !doc->IsLayerInSelectedSet(layer);
}

rgb_color GrayedColor(uint8_t gray, uint8_t alpha) {
    constexpr float kBackgroundShare = 0.25f;
    return QK_ColorOps::BlendColors(kBackgroundShare, {gray, gray, gray, alpha}, VexoGlobals::BackCol);
}
