#include "gui/widgets/range_widget.h"

#include <algorithm>

#include "base/math/numeric.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/widget_paint.h"

namespace {

rgb_color Brightened(rgb_color color, float factor) {
    return {RoundToByte(color.r * factor), RoundToByte(color.g * factor), RoundToByte(color.b * factor), color.a};
}

}  // namespace

RangeWidget::RangeWidget(QK_Point orientedSize, bool vertical, int message, int min, int max, unsigned resizingMode)
    : QK_BaseWidget(true, resizingMode), fVertical(vertical), fMessage(message), fMin(min), fMax(max), fValue(min) {
    const QK_Point size = Oriented(orientedSize);
    SetShape(size.x, size.y);
}

void RangeWidget::SetRange(int min, int max) {
    fMin = min;
    fMax = max;
    ShowValue(fValue);
}

void RangeWidget::GetRange(int* min, int* max) const {
    *min = fMin;
    *max = fMax;
}

int RangeWidget::Clamped(long long value) const {
    // Not std::clamp: the range may be reversed.
    return value < fMin ? fMin : static_cast<int>(std::min<long long>(value, fMax));
}

void RangeWidget::ShowValue(long long value) {
    fValue = Clamped(value);
    Redraw();
}

int RangeWidget::PlaceOfValue(int start, int end) const {
    if (Span() == 0)
        return start;
    const double fraction = std::clamp((static_cast<double>(fValue) - fMin) / Span(), 0.0, 1.0);
    return RoundToInt(start + fraction * (end - start));
}

int RangeWidget::ValueAtPlace(int place, int start, int end) const {
    if (end <= start)
        return fValue;
    return Clamped(RoundToInt(fMin + Span() * (place - start) / (end - start)));
}

void RangeWidget::FillOriented(QK_Graphics* g, const QK_Rect& rect, rgb_color color) const {
    PaintRect(g, Oriented(rect), color);
}

void RangeWidget::ShadeOriented(QK_Graphics* g, const QK_Rect& rect, rgb_color from, rgb_color to, int radius) const {
    PaintGradient(g, Oriented(rect), from, to, radius, !fVertical);
}

void RangeWidget::PaintGroove(QK_Graphics* g, const QK_Rect& thumb, int offset, float darkFactor,
                              float lightFactor) const {
    const int along = thumb.left + thumb.Width() / 2 + offset;
    const int middle = thumb.top + thumb.Height() / 2;
    const int reach = thumb.Height() / 4;
    const QK_Rect line(along, middle - reach, along, middle + reach - 1);
    FillOriented(g, Shifted(line, {-1, 0}), Brightened(QK_ColorOps::ThumbGradient2, darkFactor));
    FillOriented(g, line, Brightened(QK_ColorOps::ThumbGradient1, lightFactor));
}

void RangeWidget::PaintRibs(QK_Graphics* g, const QK_Rect& thumb) const {
    constexpr int kSpacing = 3;
    for (int along = thumb.left + kSpacing + 1; along < thumb.right - 2; along += kSpacing)
        FillOriented(g, {along, thumb.top + kSpacing, along, thumb.bottom - kSpacing}, QK_ColorOps::WidgetOutline);
}
