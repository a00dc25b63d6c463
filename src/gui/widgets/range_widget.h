#pragma once

#include "base/math/rgb_color.h"
#include "gui/widgets/qk_base_widget.h"

/// What sliders, scroll bars and steppers share: a whole number within a range, and a direction.
///
/// Their geometry is written once, for a horizontal widget. Such "oriented" points and rectangles hold the distance
/// along the widget in x, and the distance across it in y.
class RangeWidget : public QK_BaseWidget {
public:
    int Value() const { return fValue; }
    /// The bounds are not checked for their order.
    void SetRange(int min, int max);
    void GetRange(int* min, int* max) const;

protected:
    RangeWidget(QK_Point orientedSize, bool vertical, int message, int min, int max, unsigned resizingMode);

    double Span() const { return static_cast<double>(fMax) - fMin; }
    int Clamped(long long value) const;
    /// Clamps, stores and redraws.
    void ShowValue(long long value);
    /// Where the value lies between the places of the minimum and of the maximum, and the reverse.
    int PlaceOfValue(int start, int end) const;
    int ValueAtPlace(int place, int start, int end) const;

    /// Between view coordinates and oriented ones; each is its own inverse.
    QK_Point Oriented(QK_Point point) const { return fVertical ? QK_Point(point.y, point.x) : point; }
    QK_Rect Oriented(const QK_Rect& rect) const { return RectAt(Oriented(rect.LeftTop()), Oriented(rect.Size())); }
    QK_Rect OrientedBounds() const { return Oriented(Bounds()); }

    // These take oriented rectangles.
    void FillOriented(QK_Graphics* g, const QK_Rect& rect, rgb_color color) const;
    /// The gradient runs across the widget.
    void ShadeOriented(QK_Graphics* g, const QK_Rect& rect, rgb_color from, rgb_color to, int radius = 0) const;
    /// An engraved line across a thumb, `offset` from its middle. The factors scale the thumb's two colours.
    void PaintGroove(QK_Graphics* g, const QK_Rect& thumb, int offset, float darkFactor, float lightFactor) const;
    /// The grip of the shadowed style.
    void PaintRibs(QK_Graphics* g, const QK_Rect& thumb) const;

    const bool fVertical;
    const int fMessage;
    int fMin;
    int fMax;
    int fValue;
};
