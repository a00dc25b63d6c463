#include "gui/widgets/qk_base_widget.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/window/qk_app.h"

namespace {

constexpr float kReferenceFontHeight = 11;
/// Faces with a low ascent would get controls that cut their descenders off.
constexpr int kLowestFontHeight = 10;
constexpr float kReferenceWidgetHeight = 20;
constexpr int kSpaceAroundLine = 8;

void ChooseTextShadow() {
    constexpr int kMiddleGray = 128;
    const bool lightText = QK_ColorOps::Text.r >= kMiddleGray;
    const bool darkWindow = QK_ColorOps::WindowBackground.r <= kMiddleGray;
    QK_BaseWidget::gTextBlur = lightText ? 2 : 1;
    QK_BaseWidget::gTextBlurOpacity = lightText ? 255 : darkWindow ? 96 : 128;
}

}  // namespace

QK_BaseWidget::QK_BaseWidget(bool keepsBackground, unsigned resizingMode)
    : QK_View(resizingMode), fFont(QK_App::gRegularFont), fKeepsBackground(keepsBackground) {
    if (gDrawingStyle == kShadowedStyle)
        ChooseTextShadow();
}

void QK_BaseWidget::SendMessage(int what) {
    if (what == 0)
        return;
    if (fHandler)
        fHandler->SendMessage(what);
    else
        QK_View::SendMessage(what);
}

void QK_BaseWidget::SendMessage(QK_Message* message) {
    if (fHandler)
        fHandler->SendMessage(message);
    else
        HandleMessage(message);
}

void QK_BaseWidget::ReportChange(int what) {
    SetValueChanged(true);
    Redraw();
    SendMessage(what);
}

void QK_BaseWidget::SetFont(QK_Font* font) {
    fFont = font ? font : QK_App::gRegularFont;
}

/// How much of the widget's left and top its ancestors cut off.
QK_Point QK_BaseWidget::HiddenPixels() const {
    QK_Rect visible = Bounds();
    ClipToLayer(visible);
    LayerToView(visible);
    return Scaled(visible, PixelScaleFactor()).LeftTop();
}

void QK_BaseWidget::Redraw(bool refresh) {
    QK_Graphics* g = ViewGraphics();
    if (!g)
        return;
    if (fBackground.IsValid()) {
        const QK_Point hidden = HiddenPixels();
        QK_ImageOps::Blit(fBackground, g->Image(), -hidden.x, -hidden.y);
    }
    g->SetPenWidth(1);
    g->SetBezierTolerance(2);
    g->SetSmoothing(false);
    g->SetFont(fFont);
    RedrawMe(g);
    if (refresh)
        Refresh();
}

void QK_BaseWidget::InitBackground() {
    const QK_image* image = ViewImage();
    if (!image)
        return;
    const QK_Point size = BoundsWithPixelScaling().Size();
    if (fKeepsBackground && fBackground.Initialize(size.x, size.y, image->pixelBits) == kResultOk) {
        const QK_Point hidden = HiddenPixels();
        QK_ImageOps::Blit(image, fBackground, hidden.x, hidden.y);
    }
    Redraw(false);
    QK_View::InitBackground();
}

void QK_BaseWidget::OnResize(QK_Point oldSize, QK_Point newSize) {
    QK_View::OnResize(oldSize, newSize);
    if (!fBackground.IsValid() || oldSize == newSize)
        return;
    // The old background, stretched, serves until the next InitBackground.
    const QK_Point size = BoundsWithPixelScaling().Size();
    QK_BaseImage resized(size.x, size.y, fBackground.PixelBits());
    QK_ImageOps::StretchBlit(fBackground, resized, 0, 0, size.x, size.y, false);
    fBackground = std::move(resized);
}

void QK_BaseWidget::OnEnable(bool) {
    if (CountChildren() == 0)
        Redraw();
}

bool QK_BaseWidget::IsHovering(QK_Point where) const {
    return Window() && !IsMouseDragging() && Bounds().Contains(where);
}

void QK_BaseWidget::OfferToolTip(QK_Point where) {
    if (IsHovering(where) && *ToolTipText() != '\0')
        ShowToolTip(where, ToolTipText());
}

int QK_BaseWidget::ScaledToFont(float length) {
    const QK_Font* font = QK_App::gRegularFont;
    return RoundToInt(font ? std::max(font->FontHeight(), kLowestFontHeight) / kReferenceFontHeight * length : length);
}

int QK_BaseWidget::BaseWidgetHeight() {
    return ScaledToFont(kReferenceWidgetHeight);
}

int QK_BaseWidget::HeightForFont(const QK_Font* chosenFont) {
    return std::max(BaseWidgetHeight(), chosenFont ? chosenFont->LineToLineHeight() + kSpaceAroundLine : 0);
}

int QK_BaseWidget::BigCornerRadius() {
    return ScaledToFont(4 * gWidgetRoundness + 2);
}

int QK_BaseWidget::SmallCornerRadius() {
    return ScaledToFont(4 * gWidgetRoundness + 1);
}

int QK_BaseWidget::TinyCornerRadius() {
    return ScaledToFont(2 * gWidgetRoundness + 1);
}
