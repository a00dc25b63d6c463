/*
 * Clips a line, turns it into fixed point and tints it one three-pixel span at a time. Draw cuts
 * the ends to the clip and drops a line whose cut ends are unusable; SetUp then picks the major
 * axis and makes the coordinates relative to an origin. draw_line walks from the end back to the
 * start, and draw_aa_span scales filter_table by the step's weight, which comes from SpanWeight
 * and the slope correction.
 */
#include "gfx/draw/aa_line_drawer.h"

#include <algorithm>
#include <cmath>

#include "gfx/draw/pixel_tint.h"
#include "gfx/raster/pixel_coordinates.h"
#include "gfx/raster/pixel_types.h"

namespace {

constexpr int kFractionBits = 20;
constexpr int64_t kOne = int64_t{1} << kFractionBits;
constexpr int kTableSteps = 32;                 ///< table entries for each pixel, or each unit of slope
constexpr int kTableShift = kFractionBits - 5;  ///< from fixed point to those steps
constexpr int kFullWeight = 256;
constexpr int kSpanPixels = 3;

int64_t ToLineFixed(float value) {
    return static_cast<int64_t>(double{value} * kOne);
}

int WholePart(int64_t fixed) {
    return static_cast<int>(fixed >> kFractionBits);
}

// Counts up from WholePart for negative values too: -0.25 has whole part -1 and fraction 0.75.
int64_t FractionPart(int64_t fixed) {
    return fixed & (kOne - 1);
}

// Divides by 1024 twice, once before the product, to take off 20 bits in all; it rounds toward
// zero. 0.5 times -1 is 512 * 1048576 / 1024 = 524288, negated to -0.5.
int64_t fix_xy_mult(int64_t a, int64_t b) {
    const int64_t magnitude = std::abs(a) / 1024 * std::abs(b) / 1024;
    return (a < 0) == (b < 0) ? magnitude : -magnitude;
}

/// Fills a table from the middle of each of its steps.
template <size_t Size, class Function>
std::array<int, Size> Tabulate(Function function) {
    std::array<int, Size> table;
    for (size_t i = 0; i < Size; ++i)
        table[i] = static_cast<int>(function((static_cast<double>(i) + 0.5) / kTableSteps) * kFullWeight);
    return table;
}

int SlopeCorrection(int64_t slope) {
    // A slope of exactly 1 or -1 would index entry 32, one past the table.
    if (std::abs(slope) >= kOne)
        return kFullWeight;
    return AALineDrawer::slope_corr_table[(slope < 0 ? ~slope : slope) >> kTableShift];
}

}  // namespace

const std::array<int, 32> AALineDrawer::slope_corr_table =
    Tabulate<32>([](double slope) { return std::sqrt(slope * slope + 1) * 0.70710677; });

const std::array<int, 64> AALineDrawer::filter_table = Tabulate<64>([](double distance) {
    constexpr double kRadius = 0.75;
    return double{1.0f / static_cast<float>(std::exp(distance / kRadius * (distance / kRadius)))};
});

QK_Rect AALineDrawer::Draw(QK_Vector2 from, QK_Vector2 to) const {
    if (!fClip.IsNormal() || !fClip.Clip(from.x, from.y, to.x, to.y))
        return kNoPixels;
    // Cutting a line with enormous ends loses all precision, and may leave them anywhere.
    QK_Rect reach = RectSpanning(RoundToPixel(from), RoundToPixel(to));
    // The pixel of slack admits ends that round to just outside the clip; draw_aa_span clamps what
    // they would write there.
    QK_Rect allowed = fClip;
    allowed.InsetBy(-1, -1);
    if (!from.IsFinite() || !to.IsFinite() || allowed.Intersection(reach) != reach)
        return kNoPixels;

    const aa_setup_line line = SetUp(from, to);
    WithPixelType(fTarget, [&]<class Pixel>(Pixel) { draw_line<Pixel>(line); });
    reach.InsetBy(-kSpanPixels, -kSpanPixels);
    return fClip.Intersection(reach);
}

AALineDrawer::aa_setup_line AALineDrawer::SetUp(QK_Vector2 from, QK_Vector2 to) {
    const QK_Point origin(TruncateToPixel(from.x), TruncateToPixel(from.y));
    from -= ToVector(origin);
    to -= ToVector(origin);
    // A tie counts as y-major, so the slope stays within -1 to 1, and back.x is 0 only when both
    // ends coincide.
    const bool xMajor = std::abs(from.x - to.x) > std::abs(from.y - to.y);
    if (!xMajor) {
        std::swap(from.x, from.y);
        std::swap(to.x, to.y);
    }
    const QK_Vector2 back = from - to;
    const float slope = back.x == 0 ? 0.0f : back.y / std::abs(back.x);
    return {xMajor, back.x < 0, origin, ToLineFixed(to.y), ToLineFixed(to.x), ToLineFixed(from.x), ToLineFixed(slope)};
}

/// Fades the two spans at each end by the sixteenths of a pixel that the line covers there; 256 is full weight.
int AALineDrawer::SpanWeight(const aa_setup_line& line, int spansBefore, int spansAfter) {
    constexpr int kSixteenths = 0x78;  // all fifteen of them, at 8 each
    constexpr int kHalfStep = 4;
    constexpr int kWholePixel = 0x80;
    if (spansBefore >= 2 && spansAfter >= 2)
        return kFullWeight;

    // How much of its pixel the line covers at either end.
    int start = static_cast<int>(line.startMajor >> (kFractionBits - 7)) & kSixteenths;
    // Keeps the top four fraction bits as multiples of 8, so 0.75 gives 96. Walking down, an end
    // at 8.25 covers 0.25 of its pixel but a start at 0.25 covers 0.75, hence one of the two is
    // inverted.
    int end = static_cast<int>(line.endMajor >> (kFractionBits - 7)) & kSixteenths;
    if (line.descending)
        start = kSixteenths - start;
    else
        end = kSixteenths - end;

    if (spansAfter >= 2)
        return (end + spansBefore * kWholePixel) | kHalfStep;
    if (spansBefore >= 2)
        return (start + spansAfter * kWholePixel) | kHalfStep;
    // Both ends fall within these spans, so their covers overlap by a pixel. Walking up from 0.25
    // to 0.75 gives 88 + 96 - 120 = 64, half of kWholePixel.
    const int length = start + end - kSixteenths;
    if (spansBefore + spansAfter == 2)
        return (kWholePixel + length) | kHalfStep;
    return spansBefore + spansAfter == 1 ? (length & kSixteenths) | kHalfStep : 0;
}

template <class Pixel>
void AALineDrawer::draw_line(const aa_setup_line& line) const {
    const int direction = line.descending ? -1 : 1;
    const int first = WholePart(line.endMajor) + (line.descending ? 1 : 0);
    const int last = WholePart(line.startMajor) + (line.descending ? 0 : 1);
    const int count = (last - first) * direction + 1;
    // The signed way from the end to the first span, never positive: walking down from 8.25 starts
    // at 9, so the lead is -0.75.
    const int64_t lead = line.descending ? FractionPart(line.endMajor) - kOne : -FractionPart(line.endMajor);
    const int correction = SlopeCorrection(line.slope);

    // The added half makes WholePart round to the nearest pixel, and a fraction of 0.5 then means
    // the line crosses its centre.
    int64_t minor = line.endMinor + fix_xy_mult(line.slope, lead) + kOne / 2;
    for (int span = 0; span < count; ++span) {
        const int weight = SpanWeight(line, span, count - 1 - span) * correction / kFullWeight;
        draw_aa_span<Pixel>(line, first + span * direction, minor, weight);
        minor += line.slope;
    }
}

template <class Pixel>
void AALineDrawer::draw_aa_span(const aa_setup_line& line, int major, int64_t minor, int weight) const {
    const int firstDistance = static_cast<int>(FractionPart(minor) >> kTableShift) + kTableSteps / 2;
    for (int i = 0; i < kSpanPixels; ++i) {
        // Runs from -48 to 47, and the mirroring below folds it into 0 to 47. A line through a
        // pixel's centre gives 32, 0 and -32, which read entries 32, 0 and 31.
        const int distance = firstDistance - i * kTableSteps;
        auto coverage = static_cast<uint8_t>(filter_table[distance < 0 ? -distance - 1 : distance] * weight >> 8);
        if (fColor.a < 255)
            coverage = MulAlpha(coverage / 4, fColor.a);
        if (coverage == 0)
            continue;
        const int across = WholePart(minor) - 1 + i;
        const QK_Point pixel = line.origin + (line.xMajor ? QK_Point(major, across) : QK_Point(across, major));
        // Clamping moves a pixel outside the clip onto its edge rather than skipping it, so an
        // edge pixel can be tinted more than once.
        Pixel* row = RowOf<Pixel>(fTarget, std::clamp(pixel.y, fClip.top, fClip.bottom));
        TintPixel(row[std::clamp(pixel.x, fClip.left, fClip.right)], {fColor.r, fColor.g, fColor.b, coverage},
                  fTarget.pixelBits);
    }
}
