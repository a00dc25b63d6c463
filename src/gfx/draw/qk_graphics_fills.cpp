// Filling a finished outline, and polygons.

#include "gfx/draw/coverage_rasterizer.h"
#include "gfx/draw/edge_table.h"
#include "gfx/draw/pixel_tint.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/raster/qk_raster.h"

// Paints an outline that has just been finished, as the draw mode and the mask demand, and hands
// polygons to a separate raster. FillByDrawMode chooses the passes. Most of them walk the spans of
// fRows, while a pass with coverage works from fOutline instead. The flag here is set when a
// selected shape still has an open row; that shape is then not painted.
std::atomic<bool> gBadSelectedShape = false;

// The modes are bits and are tested in turn, so one shape can go through several passes. Adding to
// or clearing from the mask comes last, so that the passes before it do not test against this
// shape's own change.
void QK_Graphics::FillByDrawMode(bool coverage) {
    if (fDrawMode & kDrawNormal) {
        if (fMask.Shows())
            _EndShape(coverage);
        // A shape can be recorded in the mask without being painted. The coverage path of
        // _EndShape never writes the mask, so the recording has to happen here.
        if (fMask.WritesShown())
            WriteShownSpans();
    }
    if (fDrawMode & kDrawSelected)
        _EndShapeSelected();
    if (DrawsInsideOuterMasks(fDrawMode) && fMask.OuterBits() == 0) {
        if (fMask.Shows())
            _EndShape(coverage);
        if (fMask.WritesShown())
            WriteShownSpans();
    } else if (DrawsInsideOuterMasks(fDrawMode))
        _EndShapeInsideOuterMasks(coverage);
    else if (fDrawMode & kDrawMasked)
        _EndShapeMasked();
    if (fDrawMode & (kDrawAddToMask | kDrawClearFromMask))
        _EndShapeMask();
}

/// Paints the pixels inside the rows that pass `testForRow(y)(x)`. The selection look is solid and keeps to the
/// crossings at the rows' centres.
template <class Test>
void QK_Graphics::FillSpans(bool selectionLook, Test&& testForRow) {
    const auto extent = selectionLook ? EdgeTable::Extent::kCenters : EdgeTable::Extent::kReach;
    const rgb_color color = fColor;
    const int pixelBits = fImage.pixelBits;
    const bool shows = fMask.Shows();
    const bool writesShown = !selectionLook && fMask.WritesShown();
    if (!shows && !writesShown)
        return;
    QK_Rect touched = kNoPixels;
    // The image's pixel type is resolved once, out here, so the loops inside work on typed rows.
    WithPixelType(fImage, [&]<class Pixel>(Pixel) {
        const auto paintSpans = [&](auto paint) {
            fRows->ForEachSpan(fClipRect, extent, [&](int y, int begin, int end) {
                Pixel* row = RowOf<Pixel>(fImage, y);
                uint8_t* mask = writesShown ? fMask.Row(y) : nullptr;
                // The test is made once per row, which lets it hold that row's mask pointer
                // instead of looking it up for each pixel.
                const auto passes = testForRow(y);
                for (int x = begin; x < end; ++x) {
                    if (!passes(x))
                        continue;
                    if (shows)
                        paint(row[x]);
                    if (mask)
                        fMask.WriteShown(mask[x]);
                }
                // The whole span counts as touched, even where the test turned pixels down. `end`
                // lies one past the last pixel: a span from 3 to 8 touches columns 3 to 7.
                touched.Accumulate(QK_Rect(begin, y, end - 1, y));
            });
        };
        // The selection look ignores the colour's alpha and overwrites, as an opaque colour does;
        // only a translucent normal fill has to read the pixel and blend.
        if (selectionLook || color.a == 255)
            paintSpans([packed = PackedColor<Pixel>()](Pixel& pixel) { pixel = packed; });
        else
            paintSpans([color, pixelBits](Pixel& pixel) { TintPixel(pixel, color, pixelBits); });
    });
    Touch(touched);
}

void QK_Graphics::_EndShape(bool coverage) {
    if (!coverage) {
        FillSpans(false, [](int) { return [](int) { return true; }; });
        return;
    }
    if (!fCoverage)
        fCoverage = std::make_unique<CoverageRasterizer>();
    if (fLayPicture.IsValid()) {
        fLaid = fCoverage->Lay(fOutline, fImage, fLayPicture, fLayShift, fLayColor);
        // The picture takes a single shape: clearing it sends the next one down the other
        // branches.
        fLayPicture = {};
    } else if (!fWindow) {
        Touch(fCoverage->Fill(fOutline, fImage, fColor));
    } else if (const QK_Rect covered = fCoverage->AddCoverage(fOutline, fImage, *fWindow); covered.IsNormal()) {
        // With a window set, coverage is only gathered there. The image has not changed yet, so
        // the area goes to fCollected and not to Touch.
        fCollected.Accumulate(covered);
    }
}

void QK_Graphics::_EndShapeSelected() {
    if (HasOpenRow())
        gBadSelectedShape = true;
    else
        FillSpans(true, [](int y) { return [y](int x) { return IsOnSelectionChecker(x, y); }; });
}

void QK_Graphics::_EndShapeMasked() {
    FillSpans(false, [this](int y) { return [this, mask = fMask.Row(y)](int x) { return fMask.Allows(mask[x]); }; });
}

void QK_Graphics::_EndShapeInsideOuterMasks(bool coverage) {
    if (fMask.OuterBits() == 0)
        return _EndShape(coverage);
    // Coverage plays no part here: a pixel either passes the mask test and gets the colour, or is
    // left alone.
    FillSpans(false,
              [this](int y) { return [this, mask = fMask.Row(y)](int x) { return fMask.AllowsOuter(mask[x]); }; });
}

void QK_Graphics::_EndShapeMask() {
    const uint8_t otherLevels = static_cast<uint8_t>(~fMask.LevelBit());
    // With a level bit of 4, a mask byte of 1 becomes 5 when adding, and 5 becomes 1 when
    // clearing; the other levels keep their bits. Adding wins if both modes are set.
    const uint8_t level = fDrawMode & kDrawAddToMask ? fMask.LevelBit() : 0;
    fRows->ForEachSpan(fClipRect, EdgeTable::Extent::kCenters, [&](int y, int begin, int end) {
        uint8_t* mask = fMask.Row(y);
        for (int x = begin; x < end; ++x)
            mask[x] = (mask[x] & otherLevels) | level;
    });
}

void QK_Graphics::WriteShownSpans() {
    fRows->ForEachSpan(fClipRect, EdgeTable::Extent::kCenters, [&](int y, int begin, int end) {
        uint8_t* mask = fMask.Row(y);
        for (int x = begin; x < end; ++x)
            fMask.WriteShown(mask[x]);
    });
}

QK_Raster& QK_Graphics::PolygonRaster() {
    if (!fRaster)
        fRaster = std::make_unique<QK_Raster>();
    fRaster->SetDest(&fImage);
    return *fRaster;
}

// Converts the vertices in place. After a failure the ones before the bad vertex are already in
// screen coordinates, so the polygon can't be used as world coordinates again.
bool QK_Graphics::PolyToScreen(QK_poly* poly) const {
    if (!poly->HasValidCount())
        return false;
    for (QK_polyVertex& vertex : *poly) {
        QK_Vector2 screen;
        if (!WorldToScreen({vertex.x, vertex.y}, screen))
            return false;
        vertex.x = screen.x;
        vertex.y = screen.y;
    }
    return true;
}

bool QK_Graphics::DrawPoly(QK_poly* poly, bool inScreenSpace) {
    QK_Raster& raster = PolygonRaster();
    raster.SetColor(fColor.r, fColor.g, fColor.b);
    if (!inScreenSpace && !PolyToScreen(poly))
        return false;
    // Cleared first, so that the box read back below covers this polygon alone.
    raster.ClearBBox();
    const bool drawn = raster.DrawPoly(poly);
    PolyBounds bounds{};
    if (raster.GetBBox(&bounds.minX, &bounds.minY, &bounds.maxX, &bounds.maxY))
        Touch(bounds.Pixels());
    return drawn;
}

void QK_Graphics::SetTexture(const QK_image* texture) {
    PolygonRaster().SetTexture(texture);
}
