#include "gfx/draw/coverage_rasterizer.h"

#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_p.h>

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstring>
#include <limits>

#include "gfx/draw/coverage_cells.h"
#include "gfx/draw/coverage_window.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/coverage_plane.h"
#include "gfx/image/pixel_quad.h"
#include "gfx/raster/pixel_coordinates.h"

namespace {

/// How far out coordinates are clamped, in pixels, for a picture of at most this many pixels a side.
constexpr float kCoordinateLimit = 23000.0f;
/// The farthest they may reach for a larger one: the difference of two, in 1/256 pixel, still fits an int.
constexpr float kLargestCoordinateLimit = float((std::numeric_limits<int>::max() / 2) >> agg::poly_subpixel_shift);
constexpr unsigned kFullCoverage = 255;
/// The usual scanline holds columns and lengths in 16 bits, and a line's cells reach one column past the picture: it
/// serves pictures narrower than this.
constexpr int kNarrowScanlineWidth = std::numeric_limits<int16_t>::max();

/// A larger picture keeps as much room beyond its sides as a smaller one, so that it is drawn whole, up to the
/// largest limit.
float CoordinateLimit(const QK_image& image) {
    const float side = float(std::max(image.width, image.height));
    return side <= kCoordinateLimit ? kCoordinateLimit : std::min(side + kCoordinateLimit, kLargestCoordinateLimit);
}

/// A coordinate that is not a number counts as 0, here and in SubpixelBounds, so that the grid holds every line.
int ToSubpixels(float coordinate, float limit) {
    if (std::isnan(coordinate))
        return 0;
    return static_cast<int>(std::clamp(coordinate, -limit, limit) * float{agg::poly_subpixel_scale});
}

bool IsSamePoint(QK_Vector2 a, QK_Vector2 b) {
    return std::abs(a.x - b.x) <= kEpsilon && std::abs(a.y - b.y) <= kEpsilon;
}

/// Blends one colour into pixels by their coverage, rounding to nearest.
class CoverageBlender {
public:
    explicit CoverageBlender(rgb_color color) : fColor(Pixel32::FromColor(color)) {
        const uint8_t channels[] = {fColor.a, fColor.r, fColor.g, fColor.b};
        for (int i = 0; i < kBlockBytes; ++i)
            fWeightedBlock[i] = static_cast<uint16_t>(channels[i % 4] * fColor.a + 128);
    }

    void BlendPixel(Pixel32& pixel, unsigned coverage) const {
        constexpr unsigned kFullWeight = 255 * kFullCoverage;
        const unsigned weight = coverage * fColor.a;
        const auto mix = [weight](unsigned over, unsigned under) {
            return static_cast<uint8_t>((over * weight + under * (kFullWeight - weight) + kFullWeight / 2) /
                                        kFullWeight);
        };
        pixel = {mix(fColor.a, pixel.a), mix(fColor.r, pixel.r), mix(fColor.g, pixel.g), mix(fColor.b, pixel.b)};
    }

    void BlendRun(Pixel32* pixels, int count, unsigned coverage) const {
        int done = 0;
        if (coverage == kFullCoverage) {
            for (; done + kBlockPixels <= count; done += kBlockPixels)
                BlendCoveredBlock(pixels + done);
        }
        for (; done < count; ++done)
            BlendPixel(pixels[done], coverage);
    }

private:
    static constexpr int kBlockPixels = 4;
    static constexpr int kBlockBytes = kBlockPixels * sizeof(Pixel32);

    /// BlendPixel at full coverage, in 16 bits and over a fixed length, which compilers turn into vector code.
    void BlendCoveredBlock(Pixel32* pixels) const {
        const uint16_t remainder = 255 - fColor.a;
        uint8_t bytes[kBlockBytes];
        std::memcpy(bytes, pixels, kBlockBytes);
        for (int i = 0; i < kBlockBytes; ++i) {
            const uint16_t sum = static_cast<uint16_t>(bytes[i] * remainder + fWeightedBlock[i]);
            bytes[i] = static_cast<uint8_t>(static_cast<uint16_t>(sum + (sum >> 8)) >> 8);
        }
        std::memcpy(pixels, bytes, kBlockBytes);
    }

    Pixel32 fColor;
    uint16_t fWeightedBlock[kBlockBytes];  ///< colour × alpha, plus the half that rounds
};

/// Where Sweep hands coverage: `Run(y, x, count, cover)` for pixels of one coverage, `Covers(y, x, covers, count)`
/// for pixels of their own. Both stay inside the image, and inside the pixels given to `Prepare` first, which says
/// whether to go on.
struct ColorSink {
    const QK_image& target;
    const CoverageBlender& blender;

    static bool Prepare(const QK_Rect&) { return true; }
    void Run(int y, int x, int count, uint8_t cover) const { blender.BlendRun(target.Row32(y) + x, count, cover); }
    void Covers(int y, int x, const uint8_t* covers, int count) const {
        Pixel32* row = target.Row32(y) + x;
        for (int i = 0; i < count; ++i) {
            if (covers[i] != 0)
                blender.BlendPixel(row[i], covers[i]);
        }
    }
};

struct PlaneSink {
    const QK_image& plane;

    static bool Prepare(const QK_Rect&) { return true; }
    void Run(int y, int x, int count, uint8_t cover) const { AddCoverageRun(plane.RowPtr(y) + x, cover, count); }
    void Covers(int y, int x, const uint8_t* covers, int count) const {
        AddCoverage(plane.RowPtr(y) + x, covers, count);
    }
};

/// A stroke's segments are thin: most of what they hand over is a few bytes, which are added in place, as the
/// plane's own loops add them one at a time; a crossed cell's coverage goes into its byte as it is found.
struct WindowSink {
    static constexpr int kFewBytes = 16;
    CoverageWindow& window;

    bool Prepare(const QK_Rect& pixels) const { return window.Include(pixels); }
    void Run(int y, int x, int count, uint8_t cover) const {
        uint8_t* plane = window.At(x, y);
        if (count >= kFewBytes)
            return AddCoverageRun(plane, cover, count);
        for (int i = 0; i < count; ++i)
            plane[i] = AlphaOver(cover, plane[i]);
    }
    void Covers(int y, int x, const uint8_t* covers, int count) const {
        uint8_t* plane = window.At(x, y);
        if (count >= kFewBytes)
            return AddCoverage(plane, covers, count);
        for (int i = 0; i < count; ++i)
            plane[i] = AlphaOver(covers[i], plane[i]);
    }

    /// A row's bytes from a column on.
    struct Row {
        uint8_t* bytes = nullptr;
        int first = 0;
        void Cover(int x, uint8_t cover) const { bytes[x - first] = AlphaOver(cover, bytes[x - first]); }
    };
    Row RowFrom(int y, int x) const { return {window.At(x, y), x}; }
};

/// Lays coverage straight on a picture as BlitCoveragePlane would lay it from a plane. The picture's pixel (x, y) is
/// the sweep's (x + shift.x, y + shift.y); what falls outside the picture is dropped.
struct PictureSink {
    const QK_image& picture;
    QK_Point shift;
    rgb_color color;

    /// Asks for the first and the last pixels of each row that the outline may reach, while its cells are added.
    bool Prepare(const QK_Rect& pixels) const {
        for (int y = pixels.top; y <= pixels.bottom; ++y) {
            for (const int x : {pixels.left, pixels.right}) {
                int at = x, count = 1;
                if (const Pixel32* pixel = Clipped(y, at, count))
                    __builtin_prefetch(pixel, 1);
            }
        }
        return true;
    }
    /// The row's pixels from x to x + count that the picture holds: where they start, and how many they are.
    Pixel32* Clipped(int y, int& x, int& count) const {
        const int row = y - shift.y;
        int left = x - shift.x;
        int right = std::min(left + count, picture.width);
        if (row < 0 || row >= picture.height || right <= 0)
            return nullptr;
        const int skipped = std::max(0, -left);
        left += skipped;
        count = right - left;
        x = skipped;
        return count > 0 ? picture.Row32(row) + left : nullptr;
    }

    void Run(int y, int x, int count, uint8_t cover) const {
        if (Pixel32* pixels = Clipped(y, x, count))
            BlitCoverageRun(pixels, count, cover, color);
    }
    void Covers(int y, int x, const uint8_t* covers, int count) const {
        if (Pixel32* pixels = Clipped(y, x, count))
            BlitCoverageRow(covers + x, pixels, count, color);
    }

    /// A row of the picture, whose pixel x is the sweep's x + shift; no pixels where the row lies outside it.
    struct Row {
        Pixel32* pixels = nullptr;
        int shift = 0;
        unsigned width = 0;
        Pixel32 paint;
        uint8_t alpha = 0;
        /// A pixel as BlitCoverageRow lays it.
        void Cover(int x, uint8_t cover) const {
            const unsigned column = unsigned(x - shift);
            if (column < width && cover != 0)
                pixels[column] = MixPixels(MulAlpha(cover, alpha), paint, pixels[column]);
        }
    };
    Row RowFrom(int y, int) const {
        const int row = y - shift.y;
        if (row < 0 || row >= picture.height)
            return {};
        return {picture.Row32(row), shift.x, unsigned(picture.width),
                Pixel32::FromWord(PackPixel32(color) | kAlphaBits), color.a};
    }
};

/// A negative length marks a run of one coverage. Clipping leaves cells in the column just past the image.
template <class Sink, class Scanline>
void HandScanline(const Sink& sink, const Scanline& scanline, int width) {
    auto span = scanline.begin();
    for (unsigned left = scanline.num_spans(); left > 0; --left, ++span) {
        const int length = span->len;
        const int count = std::min<int>(std::abs(length), width - span->x);
        if (count <= 0)
            continue;
        if (length < 0)
            sink.Run(scanline.y(), span->x, count, span->covers[0]);
        else
            sink.Covers(scanline.y(), span->x, span->covers, count);
    }
}

/// Where an outline's edges lie, in 1/256 pixel, before any clipping.
QK_Rect SubpixelBounds(std::span<const OutlineEdge> outline, float limit) {
    // Both ends of an edge at once, as four lanes: from.x, from.y, to.x, to.y.
    using Lanes = float __attribute__((vector_size(16)));
    static_assert(sizeof(OutlineEdge) == sizeof(Lanes));
    const auto lanes = [](const OutlineEdge& edge) {
        Lanes value;
        std::memcpy(&value, &edge, sizeof(value));
        return value == value ? value : Lanes{};
    };
    Lanes low = lanes(outline.front());
    Lanes high = low;
    for (const OutlineEdge& edge : outline.subspan(1)) {
        const Lanes ends = lanes(edge);
        low = ends < low ? ends : low;
        high = ends > high ? ends : high;
    }
    // Rounding toward zero keeps the order of coordinates, so the bounds' own are those of the extreme points.
    return {ToSubpixels(std::min(low[0], low[2]), limit), ToSubpixels(std::min(low[1], low[3]), limit),
            ToSubpixels(std::max(high[0], high[2]), limit), ToSubpixels(std::max(high[1], high[3]), limit)};
}

/// The cells that edges within these bounds can reach once clipped to `clip`.
QK_Rect CellBounds(const QK_Rect& subpixels, const QK_Rect& clip) {
    const int shift = agg::poly_subpixel_shift;
    const auto cell = [shift](int subpixel, int low, int high) { return std::clamp(subpixel, low, high) >> shift; };
    return {cell(subpixels.left, clip.left, clip.right), cell(subpixels.top, clip.top, clip.bottom),
            cell(subpixels.right, clip.left, clip.right), cell(subpixels.bottom, clip.top, clip.bottom)};
}

/// Whether the grid suits an outline within these cells. Beyond CoverageCells::kMostCellsOfMost, only an outline
/// that crosses at least one cell in 16 takes it, a line crossing about as many cells as it is long on its longer
/// axis. AGG's cells, sorted row by row, cost more than the grid for each cell crossed, and the grid sweeps those that
/// none crossed eight at a step: in trials, a large star, a dense hatching, a long scribble or a fill with many holes,
/// which cross one cell in 8 or more, filled in a half to a sixth of AGG's time on the grid, and large letters in 0.55
/// to 0.95 of it, while a panel's strip or a large plain shape, which cross one in 20 to 200, gain a quarter at most
/// and may lose, on a grid that they would first have to grow.
bool GridSuits(std::span<const OutlineEdge> outline, const QK_Rect& cells) {
    const int64_t count = int64_t{cells.Width()} * cells.Height();
    if (count <= CoverageCells::kMostCellsOfMost || count > CoverageCells::kMostCells)
        return count <= CoverageCells::kMostCells;
    constexpr int kCellsPerCrossing = 16;
    double crossed = 0;
    for (const OutlineEdge& edge : outline)
        crossed += std::max(std::abs(edge.to.x - edge.from.x), std::abs(edge.to.y - edge.from.y)) + 1;
    return crossed * kCellsPerCrossing >= double(count);
}

/// AGG's cells draw a line 16384 pixels or more across twice, in halves as they mean to and then whole as well. Such a
/// line is halved here until no piece of it is that wide, as the grid halves its own, so that no clipped piece is.
constexpr int kWidestLine = 16384;

void LineInHalves(agg::rasterizer_scanline_aa<>& cells, int x1, int y1, int x2, int y2) {
    if (std::abs((long long)x2 - x1) < (static_cast<long long>(kWidestLine) << agg::poly_subpixel_shift)) {
        cells.line_to(x2, y2);
        return;
    }
    const int cx = int(((long long)x1 + x2) >> 1);
    const int cy = int(((long long)y1 + y2) >> 1);
    LineInHalves(cells, x1, y1, cx, cy);
    LineInHalves(cells, cx, cy, x2, y2);
}

}  // namespace

struct CoverageRasterizer::Scanner {
    agg::rasterizer_scanline_aa<> cells;
    agg::scanline_p8 scanline;
    /// For a picture as wide as kNarrowScanlineWidth or wider.
    agg::scanline32_p8 wideScanline;
    agg::rasterizer_sl_clip_int clipper;
    CoverageCells grid;
};

CoverageRasterizer::CoverageRasterizer(Cells cells) : fScanner(std::make_unique<Scanner>()), fCells(cells) {
    fScanner->cells.filling_rule(agg::fill_even_odd);
}

CoverageRasterizer::~CoverageRasterizer() = default;

template <class Sink>
QK_Rect CoverageRasterizer::Sweep(std::span<const OutlineEdge> outline, const QK_image& image, const Sink& sink) {
    const int shift = agg::poly_subpixel_shift;
    const float limit = CoordinateLimit(image);
    const QK_Rect clip(0, 0, agg::iround(std::min<double>(image.width, limit) * (1 << shift)),
                       agg::iround(std::min<double>(image.height, limit) * (1 << shift)));
    if (outline.empty())
        return kNoPixels;
    const QK_Rect subpixels = SubpixelBounds(outline, limit);
    const QK_Rect reach = CellBounds(subpixels, clip);
    if (!sink.Prepare(image.Bounds().Intersection(reach)))
        return kNoPixels;
    if (fCells == Cells::kBest && GridSuits(outline, reach) &&
        fScanner->grid.Begin(reach, int64_t{image.width} * image.height))
        return SweepGrid(outline, image, clip, clip.Intersection(subpixels) == subpixels, sink);

    // A plain reference, not a structured binding: the lambda below uses it, which not every compiler takes.
    auto& cells = fScanner->cells;
    cells.clip_box(0, 0, std::min<double>(image.width, limit),
                   std::min<double>(image.height, limit));  // also forgets the last outline
    int lastX = 0, lastY = 0;
    for (size_t i = 0; i < outline.size(); ++i) {
        const OutlineEdge& edge = outline[i];
        if (i == 0 || !IsSamePoint(edge.from, outline[i - 1].to)) {
            lastX = ToSubpixels(edge.from.x, limit);
            lastY = ToSubpixels(edge.from.y, limit);
            cells.move_to(lastX, lastY);
        }
        // Clipped to a picture narrower than the widest line, no line is as wide.
        if (image.width < kWidestLine)
            cells.line_to(ToSubpixels(edge.to.x, limit), ToSubpixels(edge.to.y, limit));
        else
            LineInHalves(cells, lastX, lastY, ToSubpixels(edge.to.x, limit), ToSubpixels(edge.to.y, limit));
        lastX = ToSubpixels(edge.to.x, limit);
        lastY = ToSubpixels(edge.to.y, limit);
    }
    if (!cells.rewind_scanlines())
        return kNoPixels;

    QK_Rect touched = kNoPixels;
    const auto sweep = [&](auto& scanline) {
        scanline.reset(cells.min_x(), cells.max_x());
        while (cells.sweep_scanline(scanline) && scanline.y() < image.height) {
            HandScanline(sink, scanline, image.width);
            touched = {cells.min_x(), std::min(touched.top, scanline.y()), cells.max_x(), scanline.y()};
        }
    };
    if (image.width < kNarrowScanlineWidth)
        sweep(fScanner->scanline);
    else
        sweep(fScanner->wideScanline);
    // The cells reach one column past the image, where nothing is drawn.
    return touched.IsNormal() ? image.Bounds().Intersection(touched) : kNoPixels;
}

template <class Sink>
QK_Rect CoverageRasterizer::SweepGrid(std::span<const OutlineEdge> outline, const QK_image& image, const QK_Rect& clip,
                                      bool inside, const Sink& sink) {
    // Plain references, not a structured binding: the lambdas below use them, which not every compiler takes.
    auto& clipper = fScanner->clipper;
    auto& grid = fScanner->grid;
    const float limit = CoordinateLimit(image);
    clipper.clip_box(clip.left, clip.top, clip.right, clip.bottom);
    // An outline inside the clip box goes straight to the grid, as the clipper would hand it on.
    int lastX = 0, lastY = 0;
    const auto moveTo = [&](int x, int y) {
        if (!inside)
            clipper.move_to(x, y);
        lastX = x;
        lastY = y;
    };
    const auto lineTo = [&](int x, int y) {
        if (inside)
            grid.line(lastX, lastY, x, y);
        else
            clipper.line_to(grid, x, y);
        lastX = x;
        lastY = y;
    };
    // As AGG's rasterizer does: a new contour, and the end, close the one before with a line to its start.
    int startX = 0, startY = 0;
    bool open = false;
    const auto close = [&] {
        if (open)
            lineTo(startX, startY);
        open = false;
    };
    for (size_t i = 0; i < outline.size(); ++i) {
        const OutlineEdge& edge = outline[i];
        if (i == 0 || !IsSamePoint(edge.from, outline[i - 1].to)) {
            close();
            moveTo(startX = ToSubpixels(edge.from.x, limit), startY = ToSubpixels(edge.from.y, limit));
        }
        lineTo(ToSubpixels(edge.to.x, limit), ToSubpixels(edge.to.y, limit));
        open = true;
    }
    close();

    const auto [top, bottom] = grid.Sweep(image.height, image.width, sink);
    if (top > bottom)
        return kNoPixels;
    return image.Bounds().Intersection({grid.MinColumn(), top, grid.MaxColumn(), bottom});
}

QK_Rect CoverageRasterizer::Fill(std::span<const OutlineEdge> outline, const QK_image& target, rgb_color color) {
    const CoverageBlender blender(color);
    return Sweep(outline, target, ColorSink{target, blender});
}

QK_Rect CoverageRasterizer::AddCoverage(std::span<const OutlineEdge> outline, const QK_image& plane) {
    return Sweep(outline, plane, PlaneSink{plane});
}

QK_Rect CoverageRasterizer::AddCoverage(std::span<const OutlineEdge> outline, const QK_image& image,
                                        CoverageWindow& window) {
    return Sweep(outline, image, WindowSink{window});
}

QK_Rect CoverageRasterizer::Lay(std::span<const OutlineEdge> outline, const QK_image& image, const QK_image& picture,
                                QK_Point shift, rgb_color color) {
    if (!picture.Is32Bit())
        return kNoPixels;
    return Sweep(outline, image, PictureSink{picture, shift, color});
}
