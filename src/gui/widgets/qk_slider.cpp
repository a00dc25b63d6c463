#include "gui/widgets/qk_slider.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"

QK_Slider::QK_Slider(int length, bool vertical, bool showTicks, int message, unsigned resizingMode)
    : RangeWidget({length, WidgetHeight()}, vertical, message, 1, 10, resizingMode), fShowsTicks(showTicks) {}

double QK_Slider::TickStep() const {
    return fNumTicks > 0 && fNumTicks < Span() ? Span() / fNumTicks : 1;
}

int QK_Slider::Snapped(int value) const {
    const bool optionHeld = QK_App::CurrentModifierKeys() & QK_App::kOptionKey;
    if (fSnapsToDefault)
        return optionHeld ? fDefaultValue : value;
    if (!fShowsTicks || !(fSnapsToTicks || optionHeld))
        return value;
    // The multiples count from 0, not from the minimum. A whole one must not be cut to the number below it.
    const double multiple = TickStep() * RoundToInt(value / TickStep());
    return TruncateToInt(multiple + std::copysign(kEpsilon, multiple));
}

void QK_Slider::SetValue(int value) {
    ShowValue(Snapped(Clamped(value)));
}

void QK_Slider::SetShowTicks(bool show) {
    fShowsTicks = show;
    Redraw();
}

void QK_Slider::SetSnapToTicks(bool snap) {
    fSnapsToTicks = snap;
    SetValue(fValue);
}

// The mouse

void QK_Slider::FollowPointer(QK_Point where) {
    if (!IsEnabled())
        return;
    const QK_Rect band = TrackBand();
    fValue = ValueAtPlace(Oriented(where).x, band.left, band.right);
    ReportChange(fConstantMessages ? fMessage : 0);
}

void QK_Slider::OnMouseDown(QK_Point where, unsigned, unsigned, QK_Message*) {
    FollowPointer(where);
}

void QK_Slider::OnMouseMove(QK_Point where, unsigned, QK_Message*) {
    if (IsMouseDragging())
        FollowPointer(where);
    else if (IsEnabled())
        OfferToolTip(where);
}

void QK_Slider::OnMouseUp(QK_Point, unsigned, unsigned, QK_Message*) {
    if (!IsEnabled())
        return;
    fValue = Clamped(Snapped(fValue));
    ReportChange(fMessage);
}

// Drawing

QK_Rect QK_Slider::TrackBand() const {
    const QK_Rect bounds = OrientedBounds();
    const int middle = bounds.bottom / 2;
    return {fHalfThumb, middle - 1, bounds.right - fHalfThumb, middle + 2};
}

void QK_Slider::PaintTicks(QK_Graphics* g) const {
    constexpr int kShadowedStyleGap = 5;
    const QK_Rect band = TrackBand();
    if (Span() < 0 || !band.IsNormal())
        return;
    const int farEdge = OrientedBounds().bottom - (gDrawingStyle == kShadowedStyle ? kShadowedStyleGap : 0);
    // No more ticks than there are points to show them.
    const double interval = std::max(std::round(TickStep()), std::floor(Span() / band.Width()));
    for (int tick = 0; tick * interval <= Span(); ++tick) {
        const int along = band.left + RoundToInt((band.Width() - 2) * tick * interval / std::max(Span(), 1.0));
        const QK_Rect line(along, band.top, along, farEdge);
        if (IsEnabled())
            FillOriented(g, line, QK_ColorOps::WidgetOutline);
        FillOriented(g, Shifted(line, {1, 0}), QK_ColorOps::WidgetShadow);
    }
}

void QK_Slider::PaintFatTrack(QK_Graphics* g) const {
    constexpr int kRadius = 2;
    constexpr int kGrooveInset = 3;
    QK_Rect band = TrackBand();
    band.bottom += 2;
    ShadeOriented(g, band, QK_ColorOps::WidgetHighlight, QK_ColorOps::Shadow1, kRadius);
    FillOriented(g, {band.left + kGrooveInset, band.top + 2, band.right - kGrooveInset, band.top + 2},
                 QK_ColorOps::BlendColors(0.5f, QK_ColorOps::TextBackground, QK_ColorOps::WidgetFill));
}

void QK_Slider::PaintTrack(QK_Graphics* g) const {
    const QK_Rect band = TrackBand();
    const auto row = [&band](int across) { return QK_Rect(band.left, across, band.right, across); };
    const bool shadowed = gDrawingStyle == kShadowedStyle;
    const QK_Rect lastRow = row(shadowed ? band.top - 1 : band.bottom);
    if (shadowed) {
        FillOriented(g, lastRow, IsEnabled() ? QK_ColorOps::WidgetOutline : QK_ColorOps::WidgetShadow);
    } else {
        FillOriented(g, row(band.top + 1), QK_ColorOps::WidgetFill);
        FillOriented(g, row(band.top + 2), QK_ColorOps::WidgetShadow);
        if (IsEnabled())
            PaintFrame(g, Oriented(band), QK_ColorOps::WidgetOutline);
    }
    if (IsEnabled()) {
        FillOriented(g, Shifted(lastRow, {1, 1}), QK_ColorOps::Shadow1);
        FillOriented(g, Shifted(lastRow, {2, 2}), QK_ColorOps::Shadow2);
    }
}

void QK_Slider::PaintThumb(QK_Graphics* g) const {
    constexpr float kGrooveDark = 0.85f;
    constexpr float kGrooveLight = 1.05f;
    const bool shadowed = gDrawingStyle == kShadowedStyle;
    const int radius = TinyCornerRadius();
    const int margin = shadowed ? 3 : 2;
    const int middle = PlaceOfValue(TrackBand().left, TrackBand().right);
    const QK_Rect thumb(middle - fHalfThumb, margin, middle + fHalfThumb, OrientedBounds().bottom - margin);
    if (!fVertical) {
        PaintFrame(g, Shifted(Inset(thumb, 0, 1), {1, 1}), QK_ColorOps::Shadow1, radius);
        PaintFrame(g, Shifted(Inset(thumb, 0, 1), {2, 2}), QK_ColorOps::Shadow2, radius);
    }
    ShadeOriented(g, Inset(thumb, 1, 1), QK_ColorOps::ThumbGradient1, QK_ColorOps::ThumbGradient2, radius);
    if (!shadowed)
        PaintGroove(g, thumb, 0, kGrooveDark, kGrooveLight);
    else if (IsEnabled())
        PaintRibs(g, Inset(thumb, 1, 0));
    PaintRing(g, Oriented(thumb), radius, IsEnabled());
}

void QK_Slider::RedrawMe(QK_Graphics* g) {
    if (fShowsTicks)
        PaintTicks(g);
    if (fIsFat)
        PaintFatTrack(g);
    else
        PaintTrack(g);
    PaintThumb(g);
}
