/*
 * Does the arithmetic of inclusive pixel rectangles: union, intersection, clipping and fitting.
 * Segment clipping is one template for int and float ends. ClipSegment cuts first by left and
 * right, then by top and bottom, swapping the roles of x and y so that ClipToRange serves both.
 * Only after both passes does it decide whether anything is left inside.
 */
#include "base/math/qk_rect.h"

#include <algorithm>
#include <type_traits>

#include "base/math/numeric.h"

namespace {

/// One end of a segment as an edge sees it.
template <class T>
struct SegmentEnd {
    // The coordinate compared with the edge; `along` is the other one. Both are references, so
    // moving an end writes straight to the caller's variables.
    T& across;
    T& along;
};

template <class T>
float Difference(T a, T b) {
    // Subtracting in 64 bits keeps far-apart int coordinates from overflowing.
    if constexpr (std::is_integral_v<T>)
        return static_cast<float>(int64_t{a} - b);
    else
        return a - b;
}

/// Puts `moved` where the line from `from` to `to` meets the edge.
template <class T>
void MoveToEdge(SegmentEnd<T> moved, SegmentEnd<T> from, SegmentEnd<T> to, T edge) {
    // The callers pass ends on different sides of the edge, so the divisor is not 0. From (-10, 0)
    // to (10, 10) with an edge at x = 0, the slope is 0.5 and the end moves to (0, 5).
    const float slope = Difference(to.along, from.along) / Difference(to.across, from.across);
    const float along = static_cast<float>(from.along) + Difference(edge, from.across) * slope;
    if constexpr (std::is_integral_v<T>)
        moved.along = RoundToInt(along);
    else
        moved.along = along;
    // Written last, because `moved` and `from` are the same end and the lines above still need its
    // old position.
    moved.across = edge;
}

template <class T>
void ClipToRange(SegmentEnd<T> a, SegmentEnd<T> b, T low, T high) {
    // When both ends are below `low` neither branch applies, and the segment is left for
    // ClipSegment to reject.
    if (a.across < low && b.across >= low)
        MoveToEdge(a, a, b, low);
    else if (b.across < low && a.across >= low)
        MoveToEdge(b, b, a, low);

    if (b.across > high && a.across <= high)
        MoveToEdge(b, a, b, high);
    else if (a.across > high && b.across <= high)
        MoveToEdge(a, b, a, high);
}

template <class T>
bool ClipSegment(const QK_Rect& rect, T& x1, T& y1, T& x2, T& y2) {
    const T left = static_cast<T>(rect.left);
    const T top = static_cast<T>(rect.top);
    const T right = static_cast<T>(rect.right);
    const T bottom = static_cast<T>(rect.bottom);
    ClipToRange<T>({x1, y1}, {x2, y2}, left, right);
    ClipToRange<T>({y1, x1}, {y2, x2}, top, bottom);
    // A segment can pass a corner: in a rectangle from 0 to 10, (-10, 5) to (5, 20) is cut to (0,
    // 15) and (5, 20), both below the bottom.
    if ((x1 < left && x2 < left) || (y1 < top && y2 < top) || (x1 > right && x2 > right) ||
        (y1 > bottom && y2 > bottom))
        return false;

    // Callers index pixels with the result, and a very long segment loses enough precision to stray.
    x1 = std::min(std::max(x1, left), right);
    // Only x needs this: the second pass sets y to an edge exactly but computes x.
    x2 = std::min(std::max(x2, left), right);
    return true;
}

}  // namespace

void QK_Rect::Normalize() {
    if (right < left)
        std::swap(left, right);
    if (bottom < top)
        std::swap(top, bottom);
}

bool QK_Rect::Intersects(const QK_Rect& other) const {
    // Clip changes its argument, so it gets a copy.
    QK_Rect copy = other;
    return Clip(copy);
}

QK_Rect QK_Rect::Intersection(const QK_Rect& other) const {
    return {std::max(left, other.left), std::max(top, other.top), std::min(right, other.right),
            std::min(bottom, other.bottom)};
}

void QK_Rect::Accumulate(const QK_Rect& other) {
    Set(std::min(left, other.left), std::min(top, other.top), std::max(right, other.right),
        std::max(bottom, other.bottom));
}

void QK_Rect::Accumulate(const QK_Point& p) {
    Accumulate(QK_Rect(p.x, p.y, p.x, p.y));
}

bool QK_Rect::Clip(QK_Rect& other) const {
    other.Normalize();
    // Strict comparisons, because edges are inclusive: columns 0 to 4 and 4 to 9 share column 4.
    if (other.left > right || other.top > bottom || other.right < left || other.bottom < top)
        return false;
    other = Intersection(other);
    return true;
}

bool QK_Rect::Clip(QK_Point& p1, QK_Point& p2) const {
    return ClipSegment(*this, p1.x, p1.y, p2.x, p2.y);
}

bool QK_Rect::Clip(float& x1, float& y1, float& x2, float& y2) const {
    return ClipSegment(*this, x1, y1, x2, y2);
}

void QK_Rect::ScaleRectToFit(QK_Rect& other) const {
    if (other.Size() == Size())
        return;
    const float width = static_cast<float>(Width());
    const float height = static_cast<float>(Height());
    // The height must not be 0, which is what a bottom one less than top gives.
    const float otherAspect = static_cast<float>(other.Width()) / static_cast<float>(other.Height());
    // This rectangle is the wider shape, so height is the limit and the spare columns are split
    // between the sides.
    if (width / height > otherAspect) {
        const int span = RoundToInt(otherAspect * height);
        other.Set(left, top, left + span, bottom);
        other.OffsetBy((Width() - 1 - span) / 2, 0);
    } else {
        const int span = RoundToInt(width / otherAspect);
        other.Set(left, top, right, top + span);
        other.OffsetBy(0, (Height() - 1 - span) / 2);
    }
}
