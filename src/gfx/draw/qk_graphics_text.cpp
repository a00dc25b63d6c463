// Placing, wrapping and shadowing text. The font draws the glyphs.

#include "base/result_codes.h"
#include "base/util/scope_guard.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/draw/word_wrap.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/pixel_coordinates.h"

namespace {

/// A pen position on one axis, and the side of it on which the text goes.
struct Anchor {
    float position;
    QK_textAlignment side;
};

// Both ends belong to the span, and the 64-bit difference cannot overflow: 0 to 9 gives 0 + 10 / 2
// = 5.
float Middle(int first, int last) {
    return static_cast<float>(first + (int64_t{last} - first + 1) / 2);
}

// The side is the opposite of the edge: text touching the right edge has to lie to the left of its
// anchor. Everything but right and center, kTextWrap included, starts at the left edge.
Anchor HorizontalAnchor(const QK_Rect& rect, QK_textAlignment alignment) {
    if (alignment == kTextRight)
        return {static_cast<float>(rect.right), kTextLeft};
    if (alignment == kTextCenter)
        return {Middle(rect.left, rect.right), kTextCenter};
    return {static_cast<float>(rect.left), kTextRight};
}

Anchor VerticalAnchor(const QK_Rect& rect, QK_textAlignment alignment) {
    if (alignment == kTextBottom)
        return {static_cast<float>(rect.bottom), kTextTop};
    if (alignment == kTextCenter)
        return {Middle(rect.top, rect.bottom), kTextCenter};
    return {static_cast<float>(rect.top), kTextBottom};
}

}  // namespace

int QK_Graphics::StringWidth(const char* text) const {
    return fFont && text ? fFont->StringWidth(text) : 0;
}

int QK_Graphics::StringHeightWithWordWrap(const char* text, int width) const {
    return fFont && text ? fFont->StringHeightWithWordWrap(text, width) : 0;
}

/// The font, or its double-size companion on a high-resolution target.
QK_Font* QK_Graphics::DrawingFont() const {
    // Without a font this yields null, so callers may swap the result in before PlaceText makes
    // its check.
    return fFont && fPixelScaling > 1 && fFont->Companion() ? fFont->Companion() : fFont;
}

/// The width in logical pixels; only native fonts grow with the pixel scaling.
int QK_Graphics::LogicalStringWidth(const char* text) const {
    // Reads fFont without a test, so callers must have checked it. A native font's 90 pixels at a
    // scaling of 2 count as 45.
    return StringWidth(text) / (fFont->IsNative() ? fPixelScaling : 1);
}

// Works in target pixels and measures with the current fFont, so the drawing font must be in place
// before the call.
std::optional<QK_Point> QK_Graphics::PlaceText(const char* text, QK_textAlignment h, QK_textAlignment v) const {
    std::optional<QK_Point> baseline = ProjectToPixel(fPen.x, fPen.y);
    if (!fFont || !text || !baseline)
        return std::nullopt;
    const int ascent = fFont->FontHeight();
    // Lowers the baseline from the pen by seven eighths of the ascent, or by three eighths when
    // centered: for 16 that is 14 or 6. Other alignments leave the baseline on the pen.
    if (v == kTextBottom)
        baseline->y += ascent - ascent / 8;
    else if (v == kTextCenter)
        baseline->y += ascent / 2 - ascent / 8;
    const int lineHeight = fFont->LineToLineHeight();
    // Tested before the width is needed, so a line well above or below the image is dropped
    // without being measured.
    if (baseline->y < -lineHeight || baseline->y > fImage.height + lineHeight)
        return std::nullopt;

    if (h == kTextCenter)
        baseline->x -= StringWidth(text) / 2;
    else if (h == kTextLeft)
        baseline->x -= StringWidth(text);
    return baseline;
}

void QK_Graphics::DrawString(const char* text, QK_textAlignment h, QK_textAlignment v) {
    // Swapped before PlaceText, so the text is measured with the same font that draws it.
    const ScopedValue font(fFont, DrawingFont());
    if (const std::optional<QK_Point> baseline = PlaceText(text, h, v))
        DrawStringAt(text, *baseline);
}

void QK_Graphics::DrawString(const char* text, const QK_Rect& rect, QK_textAlignment h, QK_textAlignment v) {
    if (!fFont || !text)
        return;
    const ScopedValue font(fFont, DrawingFont());
    if (h == kTextWrap && (HasLineBreak(text) || LogicalStringWidth(text) > rect.Width())) {
        DrawWrappedString(text, rect);
        return;
    }
    const Anchor x = HorizontalAnchor(rect, h);
    const Anchor y = VerticalAnchor(rect, v);
    // The pen stays at the anchor afterwards, whereas the drop-shadow version puts it back.
    MoveTo(x.position, y.position);
    DrawString(text, x.side, y.side);
}

void QK_Graphics::DrawWrappedString(const char* text, const QK_Rect& rect) {
    // The pen passes through the transform again in PlaceText, so it moves in logical pixels: a
    // line height of 40 at a scaling of 2 becomes a step of 20.
    const float lineSpacing = static_cast<float>(fFont->LineToLineHeight() / fPixelScaling);
    const auto measure = [this](const char* line) { return LogicalStringWidth(line); };
    QK_Vector2 start = ToVector(rect.LeftTop());
    for (const std::string& line : WrapText(text, rect.Width(), measure)) {
        fPen = start;
        DrawString(line.c_str(), kTextRight, kTextBottom);
        start.y += lineSpacing;
    }
}

void QK_Graphics::DrawStringWithDropShadow(int blur, int opacity, const char* text, QK_textAlignment h,
                                           QK_textAlignment v) {
    if (blur < 1 || opacity < 1) {
        DrawString(text, h, v);
        return;
    }
    const ScopedValue font(fFont, DrawingFont());
    // One baseline serves both passes, and the shadow goes first so that the text covers it.
    if (const std::optional<QK_Point> baseline = PlaceText(text, h, v)) {
        DrawShadowAt(text, *baseline, blur, opacity);
        DrawStringAt(text, *baseline);
    }
}

void QK_Graphics::DrawStringWithDropShadow(int blur, int opacity, const char* text, const QK_Rect& rect,
                                           QK_textAlignment h, QK_textAlignment v) {
    // A missing font or text also goes this way, and DrawString then returns without drawing.
    if (blur < 1 || opacity < 1 || !fFont || !text) {
        DrawString(text, rect, h, v);
        return;
    }
    const ScopedValue font(fFont, DrawingFont());
    // Text that has to be wrapped is drawn without a shadow.
    if (h == kTextWrap && LogicalStringWidth(text) > rect.Width()) {
        DrawWrappedString(text, rect);
        return;
    }
    const Anchor x = HorizontalAnchor(rect, h);
    Anchor y = VerticalAnchor(rect, v);
    if (y.side == kTextBottom && v != kTextTop)
        y.side = kTextTop;  // here only kTextTop hangs the text from the top edge; the others stand it there
    const ScopedValue pen(fPen, QK_Vector2(x.position, y.position));
    DrawStringWithDropShadow(blur, opacity, text, x.side, y.side);
}

void QK_Graphics::DrawStringAt(const char* text, QK_Point baseline) {
    if (!fClipImage.IsValid())
        return;
    // The clip image has its origin at the corner of the clip rectangle: a baseline at x 120 with
    // the clip starting at 100 is drawn at 20.
    fFont->DrawString(&fClipImage, text, baseline.x - fClipRect.left, baseline.y - fClipRect.top, fColor);
    Touch(fClipRect);  // glyphs can reach anywhere beyond their metrics
}

void QK_Graphics::DrawShadowAt(const char* text, QK_Point baseline, int blur, int opacity) {
    // Leaves twice the blur free on every side for the shadow to spread. With a blur of 3 the
    // margin is 6, and text 100 pixels wide needs 112. The limit on blur keeps these sums from
    // overflowing.
    const int margin = 2 * std::min(blur, kMaxPixelCoordinate / 4);
    const QK_Point size(StringWidth(text) + 2 * margin, fFont->LineToLineHeight() + 2 * margin);
    // The image is kept between calls and made anew only when too small in either direction. If
    // that fails, the shadow is left out and the caller still draws the text.
    if ((fShadowImage.Width() < size.x || fShadowImage.Height() < size.y) &&
        fShadowImage.Initialize(size.x, size.y, 32) != kResultOk)
        return;

    const QK_image shadow = fShadowImage.Image()->View({0, 0, size.x - 1, size.y - 1});
    const QK_Point pen(margin, fFont->FontHeight() + margin);
    // The reused image may still hold the previous shadow.
    QK_ImageOps::Clear(&shadow, QK_ColorOps::Clear);
    fFont->DrawString(&shadow, text, pen.x, pen.y, QK_ColorOps::Black);
    QK_ImageOps::AlphaBlurQuick(&shadow, blur);
    if (opacity < 255)
        QK_ImageOps::RescaleAlpha(&shadow, 0, 255, opacity);
    // Takes the pen offset back out, so the shadow's glyphs land under the text. With baseline x
    // 50, margin 6 and clip left 10 the corner is 34, and the glyphs start at 34 + 6 = 40, just
    // where DrawStringAt puts them.
    const QK_Point corner = baseline - pen - fClipRect.LeftTop();
    QK_ImageOps::BlitAlpha(&shadow, &fClipImage, corner.x, corner.y, true);
}
