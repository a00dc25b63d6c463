#include "gfx/draw/coverage_rasterizer.h"

#include <agg_rasterizer_scanline_aa.h>
#include <agg_scanline_p.h>

#include <algorithm>
#include <cmath>
#include <cstring>

#include "gfx/image/coverage_plane.h"
#include "gfx/raster/pixel_coordinates.h"

namespace {

constexpr float kCoordinateLimit = 23000.0f;
constexpr unsigned kFullCoverage = 255;

int ToSubpixels(float coordinate) {
    return static_cast<int>(std::clamp(coordinate, -kCoordinateLimit, kCoordinateLimit) *
                            float{agg::poly_subpixel_scale});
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

/// A negative length marks a run of one coverage. Clipping leaves cells in the column just past the image.
void BlendScanline(const agg::scanline_p8& scanline, const QK_image& target, const CoverageBlender& blender) {
    Pixel32* row = target.Row32(scanline.y());
    for (const auto& span : std::span(scanline.begin(), scanline.num_spans())) {
        const int count = std::min<int>(std::abs(span.len), target.width - span.x);
        if (span.len < 0) {
            blender.BlendRun(row + span.x, count, span.covers[0]);
            continue;
        }
        for (int i = 0; i < count; ++i)
            blender.BlendPixel(row[span.x + i], span.covers[i]);
    }
}

}  // namespace

struct CoverageRasterizer::Scanner {
    agg::rasterizer_scanline_aa<> cells;
    agg::scanline_p8 scanline;
};

CoverageRasterizer::CoverageRasterizer() : fScanner(std::make_unique<Scanner>()) {
    fScanner->cells.filling_rule(agg::fill_even_odd);
}

CoverageRasterizer::~CoverageRasterizer() = default;

template <class Row>
QK_Rect CoverageRasterizer::Sweep(std::span<const OutlineEdge> outline, const QK_image& image, Row&& row) {
    auto& [cells, scanline] = *fScanner;
    cells.clip_box(0, 0, std::min<double>(image.width, kCoordinateLimit),
                   std::min<double>(image.height, kCoordinateLimit));  // also forgets the last outline
    for (size_t i = 0; i < outline.size(); ++i) {
        const OutlineEdge& edge = outline[i];
        if (i == 0 || !IsSamePoint(edge.from, outline[i - 1].to))
            cells.move_to(ToSubpixels(edge.from.x), ToSubpixels(edge.from.y));
        cells.line_to(ToSubpixels(edge.to.x), ToSubpixels(edge.to.y));
    }
    if (!cells.rewind_scanlines())
        return kNoPixels;

    QK_Rect touched = kNoPixels;
    scanline.reset(cells.min_x(), cells.max_x());
    while (cells.sweep_scanline(scanline) && scanline.y() < image.height) {
        row(scanline);
        touched = {cells.min_x(), std::min(touched.top, scanline.y()), cells.max_x(), scanline.y()};
    }
    return touched;
}

QK_Rect CoverageRasterizer::Fill(std::span<const OutlineEdge> outline, const QK_image& target, rgb_color color) {
    const CoverageBlender blender(color);
    return Sweep(outline, target, [&](const agg::scanline_p8& scanline) { BlendScanline(scanline, target, blender); });
}

QK_Rect CoverageRasterizer::AddCoverage(std::span<const OutlineEdge> outline, const QK_image& plane) {
    return Sweep(outline, plane, [&](const agg::scanline_p8& scanline) {
        uint8_t* row = plane.RowPtr(scanline.y());
        for (const auto& span : std::span(scanline.begin(), scanline.num_spans())) {
            const int count = std::min<int>(std::abs(span.len), plane.width - span.x);
            if (span.len < 0)
                AddCoverageRun(row + span.x, span.covers[0], count);
            else
                ::AddCoverage(row + span.x, span.covers, count);
        }
    });
}
