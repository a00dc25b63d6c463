/*
 * Walks a convex polygon down its rows and turns each row into a run of pixels with interpolated
 * values. PolyScanner starts two chains at the topmost vertex, one going forward and one backward
 * through the vertex list, and both draw on one count of remaining edges, whose exhaustion ends
 * the walk. NextRow advances both chains and sorts them into left and right afresh, so the
 * vertices may run either way round. From such a pair, FixedSpan and FloatSpan work out the
 * covered pixels and the values along them.
 */
#include "gfx/raster/poly_scan.h"

#include <algorithm>

#include "gfx/raster/pixel_coordinates.h"

namespace {

constexpr int64_t kFixedHalf = kFixedOne / 2;

/// The first row whose centre lies below y.
int RowBelow(float y) {
    // For y = 2.4 this is row 2, whose centre is 2.5; for y = 2.5 it is row 3, since a centre
    // level with an edge's end still belongs to that edge.
    return FloorToPixel(y + 0.5);
}

void Store(float value, int& edgeValue) {
    edgeValue = ToFixed(value);
}

void Store(float value, float& edgeValue) {
    edgeValue = value;
}

int Sum(int value, int step) {
    return SaturateToInt(int64_t{value} + step);
}

float Sum(float value, float step) {
    return value + step;
}

}  // namespace

int ToFixed(float value) {
    constexpr float kLimit = kFixedLimit;
    // 32760 × 65536 is 2146959360, which still fits an int.
    return TruncateToInt(std::clamp(value, -kLimit, kLimit) * kFixedOne);
}

template <class Value>
PolyScanner<Value>::PolyScanner(const QK_poly& poly, int height)
    : fPoly(poly), fHeight(height), fEdgesLeft(poly.count) {
    const QK_polyVertex* top =
        std::min_element(poly.begin(), poly.end(), [](const auto& a, const auto& b) { return a.y < b.y; });
    fNextY = std::max(RowBelow(top->y), 0);
    fForward.vertex = static_cast<int>(top - poly.begin());
    // Marks both chains as already at the end of an edge, so that the first Advance loads a real
    // one.
    fForward.endRow = fNextY;
    fBackward = fForward;
    fBackward.direction = -1;
}

template <class Value>
bool PolyScanner<Value>::NextRow() {
    fY = fNextY++;
    if (fY >= fHeight || !Advance(fBackward) || !Advance(fForward))
        return false;
    const bool forwardIsLeft = fForward.value[kPolyX] < fBackward.value[kPolyX];
    fLeft = forwardIsLeft ? fForward.value : fBackward.value;
    fRight = forwardIsLeft ? fBackward.value : fForward.value;
    return true;
}

/// Brings the chain to the current row: one step down its edge, or onto the next edge that reaches this far.
template <class Value>
bool PolyScanner<Value>::Advance(Chain& chain) {
    if (fY < chain.endRow && chain.steppable) {
        for (int i = 0; i < kPolyValueCount; ++i)
            chain.value[i] = Sum(chain.value[i], chain.step[i]);
        return true;
    }
    // Passes over horizontal edges and edges that end above the current row, such as those above
    // the destination. An edge taken by either chain uses up one of the shared count.
    while (chain.endRow <= fY) {
        if (fEdgesLeft-- <= 0)
            return false;
        chain.vertex = PositiveModulo(chain.vertex + chain.direction, fPoly.count);
        chain.endRow = RowBelow(fPoly.vertices[chain.vertex].y);
    }
    PrepIncY(chain);
    return true;
}

/// Computes the values of the chain's edge at the current row, and their steps.
template <class Value>
void PolyScanner<Value>::PrepIncY(Chain& chain) const {
    const QK_polyVertex& from = fPoly.vertices[PositiveModulo(chain.vertex - chain.direction, fPoly.count)];
    const QK_polyVertex& to = fPoly.vertices[chain.vertex];
    // Measured to the row's centre: on an edge from (10, 2) to (20, 7), row 2 is 0.5 rows in, so x
    // is 11 there and steps by 2.
    const float rowsIn = static_cast<float>(fY) + 0.5f - from.y;
    const float perRow = to.y == from.y ? 1.0f : 1.0f / (to.y - from.y);
    for (int i = 0; i < kPolyValueCount; ++i) {
        const float step = (to[i] - from[i]) * perRow;
        Store(from[i] + rowsIn * step, chain.value[i]);
        Store(step, chain.step[i]);
    }

    // Steps from a saturated x would bring a far-off edge into view too early.
    const float x = from.x + rowsIn * ((to.x - from.x) * perRow);
    chain.steppable = std::max(std::abs(from.x), std::abs(to.x)) < kFixedLimit / 2;
    if (!chain.steppable)
        Store(std::fmin(std::fmax(x, std::min(from.x, to.x)), std::max(from.x, to.x)), chain.value[kPolyX]);
}

template class PolyScanner<int>;
template class PolyScanner<float>;

FixedSpan::FixedSpan(const int* left, const int* right, int width) {
    const int start = static_cast<int>((left[kPolyX] - kFixedHalf) >> kFixedShift) + 1;
    const int end = static_cast<int>((right[kPolyX] - kFixedHalf) >> kFixedShift);
    first = std::max(start, 0);
    last = std::min(end, width - 1);
    if (IsEmpty())
        return;
    for (int i = 0; i < kPolyValueCount; ++i) {
        // Divides by the unclipped width, so clipping moves the starting value but not the slope.
        // A single pixel keeps a step of 0.
        if (end > start && right[i] != left[i])
            fStep[i] = (int64_t{right[i]} - left[i]) / (end - start);
        fStart[i] = left[i] + fStep[i] * (first - start);
    }
}

FixedSpan::FixedSpan(const int* left, const int* right, int width, AtMiddles) : FixedSpan(left, right, width) {
    const int64_t length = int64_t{right[kPolyX]} - left[kPolyX];
    if (IsEmpty() || length <= 0)
        return;
    // From the left edge to the first pixel's middle: more than 0 and at most the length, so that no product below
    // exceeds a value's change times 2^16.
    const int64_t lead = (int64_t{first} << kFixedShift) + kFixedHalf - left[kPolyX];
    for (int i = 0; i < kPolyValueCount; ++i) {
        // With x from 2 to 4 and u from 0 to 2, the step is 1 and pixels 2 and 3 get 0.5 and 1.5;
        // the other constructor would give them 0 and 2.
        fStep[i] = ((int64_t{right[i]} - left[i]) * kFixedOne) / length;
        fStart[i] = left[i] + fStep[i] * lead / kFixedOne;
    }
}

FloatSpan::FloatSpan(const float* left, const float* right, int width) {
    const float length = right[kPolyX] - left[kPolyX];
    // Phrased so that a NaN length also leaves the span empty.
    if (!(length > 0))
        return;
    first = std::max(FloorToPixel(left[kPolyX]) + 1, 0);
    last = std::min(FloorToPixel(right[kPolyX]), width - 1);
    for (int i = 0; i < kPolyValueCount; ++i) {
        fStep[i] = (right[i] - left[i]) / length;
        fStart[i] = left[i] + (static_cast<float>(first) - left[kPolyX]) * fStep[i];
    }
}
