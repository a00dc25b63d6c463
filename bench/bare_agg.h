/*
 * Makes random closed outlines of eight Bezier curves and paints them straight through AGG.
 * MakeBlob yields the curves; a BareAgg keeps one pipeline over the caller's pixels, and each Draw
 * refills its path, then fills and strokes it.
 */
#pragma once

// The yardstick of the drawing benchmarks.

#include <agg_conv_curve.h>
#include <agg_conv_stroke.h>
#include <agg_path_storage.h>
#include <agg_pixfmt_rgba.h>
#include <agg_rasterizer_scanline_aa.h>
#include <agg_renderer_scanline.h>
#include <agg_scanline_p.h>

#include <random>

#include "gfx/draw/bezier_geometry.h"
#include "gfx/image/qk_image.h"

constexpr int kCorners = 8;
constexpr float kOutlineWidth = 3;
using Blob = std::array<BezierCurve, kCorners>;

/// A closed, smooth, uneven shape.
inline Blob MakeBlob(QK_Vector2 center, float radius, std::mt19937& random) {
    std::array<QK_Vector2, kCorners> corners;
    for (int i = 0; i < kCorners; ++i) {
        QK_Vector2 ray(radius * std::uniform_real_distribution(0.8f, 1.2f)(random), 0);
        ray.Rotate(kTwoPiF * StepParameter(i, kCorners));
        corners[i] = center + ray;
    }
    // Indices wrap, so corner(-1) is corner 7 and corner(8) is corner 0, which closes the shape.
    const auto corner = [&](int i) { return corners[PositiveModulo(i, kCorners)]; };
    // The two curves that meet at a corner use this same vector on opposite sides of it, so the
    // outline has no kink there.
    const auto handle = [&](int i) { return (corner(i + 1) - corner(i - 1)) / 6; };
    Blob blob;
    for (int i = 0; i < kCorners; ++i)
        blob[i] = {corner(i), corner(i) + handle(i), corner(i + 1) - handle(i + 1), corner(i + 1)};
    return blob;
}

/// Draws blobs with nothing but AGG's own pipeline.
class BareAgg {
public:
    // The buffer keeps the pointer, so the image's bits must outlive this object.
    explicit BareAgg(const QK_image& image) : fBuffer(image.bits, image.width, image.height, image.rowBytes) {}

    void Draw(const Blob& blob) {
        fPath.remove_all();
        fPath.move_to(blob[0][0].x, blob[0][0].y);
        for (const BezierCurve& c : blob)
            fPath.curve4(c[1].x, c[1].y, c[2].x, c[2].y, c[3].x, c[3].y);
        fPath.close_polygon();
        fStroke.width(kOutlineWidth);
        fRasterizer.add_path(fCurves);
        agg::render_scanlines_aa_solid(fRasterizer, fScanline, fRenderer, agg::rgba8(200, 90, 40, 150));
        // The rasterizer drops the fill's cells at this path's first vertex, so it needs no reset
        // in between.
        fRasterizer.add_path(fStroke);
        agg::render_scanlines_aa_solid(fRasterizer, fScanline, fRenderer, agg::rgba8(0, 0, 0));
    }

private:
    // Later stages keep the address of earlier ones, so their order here matters.
    agg::rendering_buffer fBuffer;
    agg::pixfmt_argb32 fPixels{fBuffer};
    agg::renderer_base<agg::pixfmt_argb32> fRenderer{fPixels};
    agg::rasterizer_scanline_aa<> fRasterizer;
    agg::scanline_p8 fScanline;
    agg::path_storage fPath;
    agg::conv_curve<agg::path_storage> fCurves{fPath};
    agg::conv_stroke<decltype(fCurves)> fStroke{fCurves};
};
