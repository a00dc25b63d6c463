#pragma once

// The scan conversion that every polygon filler shares. Values are ints in 16.16 fixed point, or floats, in arrays
// indexed by PolyValue.

#include <array>
#include <cstdint>

#include "base/math/numeric.h"
#include "base/math/rgb_color.h"
#include "gfx/raster/qk_poly.h"

constexpr int kFixedShift = 16;
constexpr int kFixedOne = 1 << kFixedShift;
/// The magnitude at which conversions to fixed point saturate.
constexpr int kFixedLimit = 32760;

/// A value in 16.16, truncated and saturated; 0 for NaN.
int ToFixed(float value);

/// Walks the rows of a polygon in pixels from the top, between its two chains of edges. A row r belongs to an edge
/// from y1 to y2 when y1 < r + 0.5 <= y2. `Value` is int or float.
///
///     for (PolyScanner<int> rows(poly, height); rows.NextRow();)
///         Scanline(rows.Y(), rows.Left(), rows.Right(), poly.type);
template <class Value>
class PolyScanner {
public:
    /// The polygon has passed ConvertPolyToPixels, and outlives the scanner.
    PolyScanner(const QK_poly& poly, int height);

    /// Moves to the next row inside the destination; false when there is none.
    bool NextRow();

    int Y() const { return fY; }
    /// Copies of the edge values on this row, which the caller may change.
    Value* Left() { return fLeft.data(); }
    Value* Right() { return fRight.data(); }

private:
    using Values = std::array<Value, kPolyValueCount>;

    struct Chain {
        int direction = 1;      ///< through the vertex list
        int vertex = 0;         ///< where the current edge ends
        int endRow = 0;         ///< the first row below the current edge
        bool steppable = true;  ///< otherwise the values are computed afresh on every row
        Values value{};
        Values step{};
    };

    bool Advance(Chain& chain);
    void PrepIncY(Chain& chain) const;

    const QK_poly& fPoly;
    int fHeight;
    int fEdgesLeft;
    int fY = 0;
    int fNextY = 0;
    Chain fForward;
    Chain fBackward;
    Values fLeft{};
    Values fRight{};
};

/// The pixels of a row with left x < p + 0.5 <= right x, clipped to the width, and the 16.16 values along them.
class FixedSpan {
public:
    /// Asks for each value at the middle of its pixel, changing along x as between the edges.
    struct AtMiddles {};

    /// The first pixel takes the left edge's values, the last the right edge's.
    FixedSpan(const int* left, const int* right, int width);
    /// Each pixel takes the values at its middle, p + 0.5: where a value spans a length of x, as a picture's texels
    /// do, none of it is squeezed into the pixels between the edges.
    FixedSpan(const int* left, const int* right, int width, AtMiddles);

    bool IsEmpty() const { return last < first; }
    /// The value at a pixel of the span, in 16.16.
    int At(PolyValue value, int x) const { return static_cast<int>(fStart[value] + fStep[value] * (x - first)); }
    /// Its integer part.
    int WholeAt(PolyValue value, int x) const { return At(value, x) >> kFixedShift; }
    uint8_t ByteAt(PolyValue value, int x) const { return ClampToByte(WholeAt(value, x)); }
    rgb_color ColorAt(int x) const {
        return {ByteAt(kPolyRed, x), ByteAt(kPolyGreen, x), ByteAt(kPolyBlue, x), ByteAt(kPolyAlpha, x)};
    }

    int first = 0;
    int last = -1;

private:
    int64_t fStart[kPolyValueCount] = {};
    int64_t fStep[kPolyValueCount] = {};
};

/// The pixels of a row with left x < p <= right x, clipped to the width, and the exact values at them.
class FloatSpan {
public:
    FloatSpan(const float* left, const float* right, int width);

    bool IsEmpty() const { return last < first; }
    float At(PolyValue value, int x) const { return fStart[value] + fStep[value] * static_cast<float>(x - first); }
    uint8_t ByteAt(PolyValue value, int x) const { return ClampToByte(TruncateToInt(At(value, x))); }

    int first = 0;
    int last = -1;

private:
    float fStart[kPolyValueCount] = {};
    float fStep[kPolyValueCount] = {};
};
