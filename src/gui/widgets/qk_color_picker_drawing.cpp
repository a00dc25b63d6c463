/*
 * Paints the picker's areas pixel by pixel from fColor, fShade and fStartColor, and sets markers
 * at the current levels. PaintAreas repaints the images first and the markers after them, because
 * a marker is drawn into its image and only a fresh image removes the old one. Levels run from the
 * bottom up, while the depth given to each row runs from the top down.
 */
#include <algorithm>

#include "base/math/numeric.h"
#include "gui/widgets/checkerboard.h"
#include "gui/widgets/qk_color_picker.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_view.h"

namespace {

constexpr int kMarkerRadius = 3;

rgb_color PureHue(uint8_t hue) {
    return QK_ColorOps::Hsv2Rgb(QK_ColorOps::HsvColor(hue, 255, 128));
}

/// `paintRow` is given the pixels of each row of the view, their count, the row's number, and how far down that is
/// from 0 to 1.
template <class PaintRow>
void PaintRows(QK_View* view, PaintRow paintRow) {
    const QK_image* image = view ? view->ViewImage() : nullptr;
    if (!image)
        return;
    // With 250 rows the last has depth 249 / 249 = 1. The max keeps an image of one row from
    // dividing by zero.
    for (int y = 0; y < image->height; ++y)
        paintRow(image->Row32(y), image->width, y, static_cast<float>(y) / std::max(1, image->height - 1));
}

void PaintCheckeredRow(Pixel32* row, int width, int y, const Checkerboard& board) {
    for (int x = 0; x < width; ++x)
        row[x] = board.At(x, y);
}

// The inverse of LevelAt in the picker: level 51, from 250 to 0, gives 250 - 51 * 250 / 255 = 200.
int PlaceOfLevel(uint8_t level, int from, int to) {
    return RoundToInt(from + level * (to - from) / 255.0);
}

// A negative inset grows the point by the radius: (10, 20) becomes (7, 17) to (13, 23).
QK_Rect MarkerAt(int x, int y) {
    return Inset(QK_Rect(x, y, x, y), -kMarkerRadius, -kMarkerRadius);
}

/// A line across a strip, with a bead at each end. 0 is at the bottom.
void PaintStripMarker(QK_View* strip, uint8_t level) {
    QK_Graphics* g = strip ? strip->ViewGraphics() : nullptr;
    if (!g)
        return;
    const QK_Rect bounds = strip->Bounds();
    const int y = PlaceOfLevel(level, bounds.bottom, bounds.top);
    PaintHLine(g, bounds.left, bounds.right, y, QK_ColorOps::Black);
    // The beads are centred just outside the bounds, so that at most their inner parts lie on the
    // strip.
    for (const int x : {bounds.left - 1, bounds.right + 1}) {
        PaintRect(g, MarkerAt(x, y), QK_ColorOps::White, kFullyRound);
        PaintFrame(g, MarkerAt(x, y), QK_ColorOps::Black, kFullyRound);
    }
    strip->Refresh();
}

}  // namespace

void QK_ColorPicker::UpdateShadeImage() {
    const rgb_color pure = PureHue(fShade.h);
    PaintRows(fShadeView, [pure](Pixel32* row, int width, int, float depth) {
        // Each row runs from its grey at saturation 0 to its vivid colour at 255. The vivid side
        // goes from white through the pure hue at half height to black: depth 0.25 is half white
        // and half hue, 0.75 half hue and half black.
        const rgb_color gray = QK_ColorOps::BlendColors(depth, QK_ColorOps::White, QK_ColorOps::Black);
        const rgb_color vivid = depth < 0.5f ? QK_ColorOps::BlendColors(2 * depth, QK_ColorOps::White, pure)
                                             : QK_ColorOps::BlendColors(2 * depth - 1, pure, QK_ColorOps::Black);
        const float step = 1.0f / std::max(1, width - 1);
        for (int x = 0; x < width; ++x)
            row[x] = Pixel32::FromColor(QK_ColorOps::BlendColors(x * step, gray, vivid));
    });
}

void QK_ColorPicker::UpdateHueImage() {
    PaintRows(fHueView, [](Pixel32* row, int width, int, float depth) {
        std::fill_n(row, width, Pixel32::FromColor(PureHue(RoundToByte((1 - depth) * 255))));
    });
}

void QK_ColorPicker::UpdateAlphaImage() {
    static constexpr rgb_color kPaleGreen{179, 205, 154, 255};
    static constexpr rgb_color kPaleBlue{154, 179, 205, 255};
    // The checks stand out more the lower alpha is: plain white at the top, where it is 255, and
    // full contrast at the bottom. They do not depend on the chosen colour.
    PaintRows(fAlphaView, [](Pixel32* row, int width, int y, float depth) {
        PaintCheckeredRow(row, width, y,
                          {QK_ColorOps::BlendColors(depth, QK_ColorOps::White, kPaleGreen),
                           QK_ColorOps::BlendColors(depth, QK_ColorOps::White, kPaleBlue)});
    });
}

void QK_ColorPicker::UpdateSampleImage() {
    PaintRows(fSampleView, [this](Pixel32* row, int width, int y, float depth) {
        // The upper half is the current colour and the lower the starting one, which is the half
        // that OnMouseDown tests.
        PaintCheckeredRow(row, width, y, Checkerboard::Under(depth < 0.5f ? fColor : fStartColor));
    });
    // No marker follows that would refresh this view, so it is done here.
    fSampleView->Refresh();
}

void QK_ColorPicker::DrawShadeSlider() {
    QK_Graphics* g = fShadeView->ViewGraphics();
    if (!g)
        return;
    const QK_Rect bounds = fShadeView->Bounds();
    const QK_Rect marker =
        MarkerAt(PlaceOfLevel(fShade.s, bounds.left, bounds.right), PlaceOfLevel(fShade.v, bounds.bottom, bounds.top));
    PaintFrame(g, marker, QK_ColorOps::Black, kFullyRound);
    // A white ring around the black one keeps the marker visible on light and dark shades alike.
    PaintFrame(g, Inset(marker, -1, -1), QK_ColorOps::White, kFullyRound);
    fShadeView->Refresh();
}

void QK_ColorPicker::DrawHueSlider() {
    PaintStripMarker(fHueView, fShade.h);
}

void QK_ColorPicker::DrawAlphaSlider() {
    PaintStripMarker(fAlphaView, fColor.a);
}

void QK_ColorPicker::DrawOutline(QK_Rect rect) {
    if (QK_Graphics* g = LayerGraphics())
        PaintSunkenFrame(g, rect);
}

void QK_ColorPicker::PaintAreas() {
    UpdateShadeImage();
    UpdateHueImage();
    UpdateAlphaImage();
    UpdateSampleImage();
    DrawShadeSlider();
    DrawHueSlider();
    DrawAlphaSlider();
}

void QK_ColorPicker::InitBackground() {
    // The base fills the background, so the outlines must come after it.
    QK_Dialog::InitBackground();
    PaintAreas();
    for (const QK_View* view : {fShadeView, fHueView, fAlphaView, fSampleView}) {
        if (view)
            DrawOutline(view->LayerFrame());
    }
}
