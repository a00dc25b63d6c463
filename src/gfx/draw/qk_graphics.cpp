// The target, the frame and the state of QK_Graphics.

#include "gfx/draw/qk_graphics.h"

#include <algorithm>

#include "base/result_codes.h"
#include "gfx/draw/coverage_rasterizer.h"
#include "gfx/draw/edge_table.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/raster/qk_raster.h"

namespace {

constexpr float kDefaultBezierTolerance = 5.0f;
constexpr int kDefaultBezierMaxSubdivision = 128;
constexpr float kDefaultNoiseAmplitude = 8.0f;
constexpr float kDefaultNoiseScale = 32.0f;
constexpr float kEmptyBBoxExtent = 1000000.0f;

/// The colour's entry in the system palette, for an 8-bit target. Only such a target builds the palette's table of
/// nearest colours, which takes as long as drawing a frame.
uint8_t PaletteIndex(const QK_image& target, const rgb_color& color) {
    return target.pixelBits == 8 ? QK_ColorOps::PackColor8(color) : 0;
}

}  // namespace

QK_Graphics::QK_Graphics() : fTouched(kNoPixels), fCollected(kNoPixels), fRows(std::make_unique<EdgeTable>()) {
    ResetState();
}

QK_Graphics::QK_Graphics(const QK_image* image) : QK_Graphics() {
    QK_Graphics::AttachToImage(image);
}

// Defined here, where EdgeTable is a complete type, as deleting it through the unique_ptr
// requires.
QK_Graphics::~QK_Graphics() = default;

// A null or invalid image detaches the old target: an empty one takes its place, and the result is
// kResultBadArgument. Clip, touched area, coverage window and lay picture all belong to the old
// target, so they are dropped either way, while the pen and colour stay.
int QK_Graphics::AttachToImage(const QK_image* image) {
    fImage = image && image->IsValid() ? *image : QK_image{};
    // Of the packed colours only this one depends on the target's depth, so a colour set before
    // attaching needs its index worked out again.
    fColor8 = PaletteIndex(fImage, fColor);
    fMask.Resize(fImage.width, fImage.height);
    ClearClipRect();
    ResetTouchedRect();
    CollectCoverage(nullptr);
    LayNextCoverageOn(nullptr, {}, {});
    return fImage.bits ? kResultOk : kResultBadArgument;
}

void QK_Graphics::ResetState() {
    SetColor(QK_ColorOps::Black);
    SetPenWidth(1);
    fFont = nullptr;
    ClearClipRect();
    SetSmoothing(false);
    SetDrawMode(kDrawNormal);
    fBezierTolerance = kDefaultBezierTolerance;
    fBezierMaxSubdivision = kDefaultBezierMaxSubdivision;
    DisableBezierNoise();
    fNoiseAmplitude = kDefaultNoiseAmplitude;
    fNoiseScale = kDefaultNoiseScale;
    fNoiseSeed = 0;
    EnableExternalRaster(false);
}

// Closes mask levels that the last frame left open, since EndDraw does not, and takes the half
// extents from the current target: 640 x 480 gives 320 and 240.
void QK_Graphics::BeginDraw() {
    fAxisAligned = true;
    fMatrixLevel = 0;
    ResetTransformMatrix();
    fMask.PopAll();
    fHalfWidth = static_cast<float>(fImage.width) * 0.5f;
    fHalfHeight = static_cast<float>(fImage.height) * 0.5f;
}

void QK_Graphics::EndDraw() {
    fAxisAligned = true;
    fMatrixLevel = 0;
}

uint8_t* QK_Graphics::PixelPtr(int x, int y) const {
    return fImage.PixelPtr(x, y);
}

rgb_color QK_Graphics::PixelColor(int x, int y) const {
    const auto channel = [&](int shift, int bits) {
        // The cast drops the bits of the channels above, and the low bits stay 0 rather than
        // repeating the high ones: a 16-bit pixel of 0xFFFF reads as 248, 252, 248.
        return static_cast<uint8_t>(RowOf<uint16_t>(fImage, y)[x] >> shift << (8 - bits));
    };
    switch (fImage.pixelBits) {
        case 8: return Opaque(UnpackPixel32(QK_Palette::SystemPalette()->colors[*PixelPtr(x, y)]));
        case 15: return {channel(10, 5), channel(5, 5), channel(0, 5), 255};
        case 16: return {channel(11, 5), channel(5, 6), channel(0, 5), 255};
        case 32: return fImage.Row32(y)[x].Color();
        default: return {};
    }
}

int QK_Graphics::FillImage(QK_image* out) const {
    *out = fImage;
    // An empty target is still copied to `out`; only the result tells the caller that it has no
    // pixels.
    return fImage.bits ? kResultOk : kResultEmptyImage;
}

int QK_Graphics::FillImage(QK_image* out, QK_Rect rect) const {
    const int result = FillImage(out);
    return result == kResultOk ? QK_ImageOps::FillImage(&fImage, rect, out) : result;
}

int QK_Graphics::FillImageWithPixelScaling(QK_image* out, QK_Rect rect) const {
    return FillImage(out, ToDevicePixels(rect));
}

// Takes the corners through the current transform, so a later change of matrix does not move the
// clip. When they have no position in pixels, or there is no target, the former clip stays.
void QK_Graphics::SetClipRect(QK_Rect rect) {
    const std::optional<QK_Rect> pixels = TransformCorners(ToVector(rect.LeftTop()), ToVector(rect.RightBottom()));
    if (!pixels || !fImage.bits)
        return;
    const auto inside = [this](QK_Point corner) {
        // Each corner is clamped by itself, so a rectangle wholly outside gives a clip on the
        // border, not an empty one: x from 150 to 200 on a target 100 wide becomes column 99. An
        // image of width 0 would give std::clamp an upper limit below its lower, hence the check
        // of the bits above.
        return QK_Point(std::clamp(corner.x, 0, fImage.width - 1), std::clamp(corner.y, 0, fImage.height - 1));
    };
    fClipRect = RectSpanning(inside(pixels->LeftTop()), inside(pixels->RightBottom()));
    fClipImage = fImage.View(fClipRect);
}

void QK_Graphics::ClearClipRect() {
    // fClipRect and fClipImage describe the same pixels and have to change together, here and in
    // SetClipRect.
    fClipRect = fImage.Bounds();
    fClipImage = fImage;
}

void QK_Graphics::CollectCoverage(CoverageWindow* window) {
    // The window is only pointed to, so it must outlive its use here; null ends the collecting.
    fWindow = window;
    fCollected = kNoPixels;
}

std::optional<QK_Rect> QK_Graphics::CollectedRect() const {
    return fCollected.IsNormal() ? std::optional(fCollected) : std::nullopt;
}

void QK_Graphics::LayNextCoverageOn(const QK_image* picture, QK_Point shift, rgb_color color) {
    // A picture that is not 32-bit counts as none, without an error.
    fLayPicture = picture && picture->Is32Bit() ? *picture : QK_image{};
    fLayShift = shift;
    fLayColor = color;
    fLaid = kNoPixels;
}

std::optional<QK_Rect> QK_Graphics::LaidRect() const {
    return fLaid.IsNormal() ? std::optional(fLaid) : std::nullopt;
}

std::optional<QK_Rect> QK_Graphics::TouchedRect() const {
    return fTouched.IsNormal() ? std::optional(fTouched) : std::nullopt;
}

void QK_Graphics::ResetTouchedRect() {
    fTouched = kNoPixels;
}

void QK_Graphics::Touch(const QK_Rect& pixels) {
    // Clipped to the target rather than to the clip rectangle, so that ClearTouchedRect can fill
    // the result as it is.
    const QK_Rect inside = fImage.Bounds().Intersection(pixels);
    if (inside.IsNormal())
        fTouched.Accumulate(inside);
}

void QK_Graphics::ClearTouchedRect(const rgb_color& color) {
    if (fTouched.IsNormal())
        QK_ImageOps::FillRect(&fImage, fTouched, color);
    ResetTouchedRect();
}

void QK_Graphics::SetColor(const rgb_color& color) {
    fColor = color;
    fColor8 = PaletteIndex(fImage, color);
    fColor15 = PackPixel15(color);
    fColor16 = PackPixel16(color);
    fColor32 = PackPixel32(color);
}

void QK_Graphics::SetColor(int r, int g, int b, int a) {
    SetColor(QK_ColorOps::RgbColor(r, g, b, a));
}

void QK_Graphics::SetPenWidth(int width) {
    fPenWidth = width;
}

void QK_Graphics::SetSmoothing(bool smooth) {
    fSmoothing = smooth;
}

void QK_Graphics::SetDrawMode(unsigned mode) {
    // A refused level keeps its mode: it writes no bit, and the levels under it, if any, still mask.
    if (fMask.IsEmpty())
        mode &= kDrawNormal | kDrawSelected;
    // Without a level under the current one, the outer masks allow everything.
    if ((mode & kDrawOuterMasked) && fMask.OuterBits() == 0)
        mode = (mode & ~kDrawOuterMasked) | kDrawNormal;
    fDrawMode = mode != 0 ? mode : kDrawNormal;
}

void QK_Graphics::PushMask(bool filled) {
    // Push leaves the bits that an earlier level of the same depth wrote, so a new level has to be
    // filled before use.
    if (fMask.Push())
        fMask.FillLevel(filled);
}

void QK_Graphics::PopMask() {
    fMask.Pop();
    // Closing the last level filters the mode again, as its mask bits no longer have a level to
    // read: kDrawMasked becomes kDrawNormal.
    if (fMask.IsEmpty())
        QK_Graphics::SetDrawMode(fDrawMode);
}

void QK_Graphics::ClearMask() {
    fMask.FillLevel(false);
}

void QK_Graphics::EnableBezierNoise(float amplitude, float scale, int seed) {
    fBezierNoise = true;
    fNoiseAmplitude = amplitude;
    fNoiseScale = scale;
    fNoiseSeed = seed;
}

void QK_Graphics::DisableBezierNoise() {
    fBezierNoise = false;
    // The control points are forgotten too, so they must be set again after noise is switched back
    // on.
    fNoiseCurveSet = false;
}

void QK_Graphics::SetBezierNoiseControlPoints(const QK_Vector2* points) {
    fNoiseCurve = ToCurve(points);
    fNoiseCurveSet = true;
}

QK_Vector2 QK_Graphics::Displaced(QK_Vector2 pixel, float t) const {
    if (!fBezierNoise)
        return pixel;
    // With control points set, the noise is read at the point of that curve for t, so equal t
    // gives an equal shift wherever the pixel lies. A t clearly below 0 means that there is no
    // parameter, and the pixel's own position is used.
    const QK_Vector2 source = fNoiseCurveSet && t > -kEpsilon ? QK_Math::BezierPoint(t, fNoiseCurve.data()) : pixel;
    return pixel + QK_Math::TurbulenceVector2D(source, fNoiseAmplitude, 1.0f / fNoiseScale, fNoiseSeed);
}

void QK_Graphics::ClearBBox() {
    // The box starts reversed, with its minimum at 1000000 and its maximum at -1000000, so the
    // first point replaces both. GetBBox returns these values while nothing has been added.
    fBBoxMin.Set(kEmptyBBoxExtent, kEmptyBBoxExtent);
    fBBoxMax = -fBBoxMin;
}

void QK_Graphics::GetBBox(float* minX, float* minY, float* maxX, float* maxY) const {
    *minX = fBBoxMin.x;
    *minY = fBBoxMin.y;
    *maxX = fBBoxMax.x;
    *maxY = fBBoxMax.y;
}

void QK_Graphics::GrowBBox(QK_Vector2 pixel, float margin) {
    // An infinite coordinate would stay in the box until the next ClearBBox, so such points are
    // skipped.
    if (!fUseBBox || !pixel.IsFinite())
        return;
    fBBoxMin.Set(std::min(fBBoxMin.x, pixel.x - margin), std::min(fBBoxMin.y, pixel.y - margin));
    fBBoxMax.Set(std::max(fBBoxMax.x, pixel.x + margin), std::max(fBBoxMax.y, pixel.y + margin));
}

// A Bezier curve lies within the hull of its control points, so adding those encloses it without
// stepping along it, though the box may be larger than the curve. Half the width covers the
// stroke's sides: a width of 6 adds 3, plus the noise margin.
void QK_Graphics::GrowBBox(const BezierCurve& pixels, float width) {
    for (const QK_Vector2& pixel : pixels)
        GrowBBox(pixel, width * 0.5f + NoiseMargin());
}
