#pragma once

#include "base/math/qk_point.h"

/// A rectangle of pixels. All four edges are inclusive: (0, 0, 0, 0) is the one pixel at the origin.
class QK_Rect {
public:
    constexpr QK_Rect() = default;
    constexpr QK_Rect(int l, int t, int r, int b) : left(l), top(t), right(r), bottom(b) {}

    constexpr void Set(int l, int t, int r, int b) { *this = {l, t, r, b}; }
    /// Swaps reversed edges.
    void Normalize();

    /// Zero or negative for a reversed rectangle.
    constexpr int Width() const { return right - left + 1; }
    constexpr int Height() const { return bottom - top + 1; }
    constexpr QK_Point Size() const { return {Width(), Height()}; }

    constexpr QK_Point LeftTop() const { return {left, top}; }
    constexpr QK_Point RightTop() const { return {right, top}; }
    constexpr QK_Point LeftBottom() const { return {left, bottom}; }
    constexpr QK_Point RightBottom() const { return {right, bottom}; }

    /// True for a rectangle of exactly one pixel, such as the default one. Not a test of size: see IsNormal.
    constexpr bool IsEmpty() const { return left == right && top == bottom; }
    /// True when no edge is reversed, that is, when at least one pixel is covered.
    constexpr bool IsNormal() const { return left <= right && top <= bottom; }
    constexpr bool Contains(const QK_Point& p) const {
        return p.x >= left && p.x <= right && p.y >= top && p.y <= bottom;
    }
    bool Intersects(const QK_Rect& other) const;
    /// The shared pixels. Neither rectangle is normalised first, and the result is not normal when there are none.
    QK_Rect Intersection(const QK_Rect& other) const;

    constexpr void InsetBy(int dx, int dy) { Set(left + dx, top + dy, right - dx, bottom - dy); }
    constexpr void OffsetBy(int dx, int dy) { Set(left + dx, top + dy, right + dx, bottom + dy); }
    constexpr void OffsetTo(int x, int y) { Set(x, y, x + (right - left), y + (bottom - top)); }

    /// Grows to the union. The rectangle as it stands always takes part, even the default one.
    void Accumulate(const QK_Rect& other);
    void Accumulate(const QK_Point& p);

    /// Normalises `other`, then cuts it to this rectangle; false, with `other` only normalised, when they are apart.
    bool Clip(QK_Rect& other) const;
    /// Cuts a segment to this rectangle; false when none of it is inside, in which case the ends may have moved.
    bool Clip(QK_Point& p1, QK_Point& p2) const;
    bool Clip(float& x1, float& y1, float& x2, float& y2) const;

    /// Fits `other` into this rectangle, centred and with its aspect ratio kept.
    void ScaleRectToFit(QK_Rect& other) const;

    constexpr bool operator==(const QK_Rect&) const = default;

    int left = 0;
    int top = 0;
    int right = 0;
    int bottom = 0;
};
