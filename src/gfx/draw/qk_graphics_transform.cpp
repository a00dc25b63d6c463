// The way from drawing coordinates to pixels.

#include <algorithm>
#include <cmath>

#include "gfx/draw/qk_graphics.h"
#include "gfx/raster/pixel_coordinates.h"

namespace {

// Carries drawing coordinates through the current matrix of a small stack to target pixels, and
// back again. ResetTransformMatrix rebuilds the current level from the view settings, and later
// Translate, Scale, Rotate and ApplyMatrix calls build on it. Points pass through ToHomogeneous
// into Project, which gives nothing for a w of 0 or less, and ProjectToPixel rounds the result.
// WorldToScreen and ScreenToWorld also convert between target and logical pixels, while
// ToDevicePixels applies the pixel scaling alone, without the matrix.
constexpr QK_Point kHiddenPixel(-10, -10);
constexpr QK_Vector2 kHiddenScreenPoint(-2.0f, 1.1f);

}  // namespace

void QK_Graphics::SetViewPixelScaling(int scaling) {
    // Never below 1, because WorldToScreen divides by the scaling.
    fRequestedPixelScaling = std::max(scaling, 1);
    fPixelScaling = fRequestedPixelScaling;
}

void QK_Graphics::ResetTransformMatrix() {
    SetIdentityMatrix();
    if (fViewMode == VIEW_MODE_VECTOR) {
        // When the scaling in force differs from the requested one, the view is laid out for an
        // image smaller by the requested factor.
        const int oversize = fRequestedPixelScaling == fPixelScaling ? 1 : fRequestedPixelScaling;
        const QK_Vector2 half = ToVector({fImage.width, fImage.height}) * 0.5f / static_cast<float>(oversize);
        // Puts the origin in the middle, with y upwards and half the height as the unit. In an 800
        // by 600 image (0, 0) lands on (400, 300) and (0, 1) on (400, 0).
        Translate(half.x, half.y);
        Scale(half.y, -half.y);
    }
    // Rotate clears fAxisAligned whatever the angle, so a negligible rotation is skipped.
    if (std::abs(fViewRotation) > kEpsilon)
        Rotate(fViewRotation);
    // A vector view already takes its size from the image and needs no pixel scaling.
    if (fViewMode != VIEW_MODE_VECTOR)
        Scale(static_cast<float>(fPixelScaling), static_cast<float>(fPixelScaling));
    Scale(fViewZoom, fViewZoom);
    Translate(fViewOffset.x, fViewOffset.y);
}

void QK_Graphics::Push() {
    // On the last level nothing is pushed, yet a later Pop still goes down one level.
    if (fMatrixLevel + 1 == kMatrixLevels)
        return;
    fMatrices[fMatrixLevel + 1] = Matrix();
    ++fMatrixLevel;
}

int QK_Graphics::Pop() {
    if (fMatrixLevel > 0)
        --fMatrixLevel;
    // The level after the pop; at the bottom it stays 0.
    return fMatrixLevel;
}

void QK_Graphics::Translate(float dx, float dy) {
    Matrix().Translate(dx, dy, 0.0f);
}

void QK_Graphics::Scale(float sx, float sy) {
    Matrix().Scale(sx, sy, 1.0f);
}

void QK_Graphics::Rotate(float radians) {
    Matrix().Rotate(Z_AXIS, radians);
    fAxisAligned = false;
}

void QK_Graphics::ApplyMatrix(const QK_Matrix& matrix) {
    Matrix().Multiply(matrix);
    fAxisAligned = false;
}

void QK_Graphics::SetIdentityMatrix() {
    Matrix().Identity();
}

float QK_Graphics::CurrentScale(bool divideByZoom, QK_Vector2 at) const {
    constexpr float kProbe = 0.00707107f;  // the two points lie 0.02 apart: a hundredth of a vector view's height
    constexpr float kLimitBehindViewer = 10.0f;
    constexpr float kLimitInFront = 1000000.0f;

    QK_Vector3 low(at.x - kProbe, at.y - kProbe, 0.0f);
    QK_Vector3 high(at.x + kProbe, at.y + kProbe, 0.0f);
    // Has to come before TransformHomo, which overwrites both points.
    const bool inFront = ToHomogeneous(low.x, low.y).IsInFront() && ToHomogeneous(high.x, high.y).IsInFront();
    Matrix().TransformHomo(low);
    Matrix().TransformHomo(high);
    // In an unzoomed vector view 600 pixels high, 0.02 units cover 6 pixels and a hundredth of the
    // height is also 6, so the scale is 1.
    const float measured = (high - low).Mag() / (static_cast<float>(fImage.height) / 100.0f);
    const float scale = std::min(inFront ? kLimitInFront : kLimitBehindViewer, measured);
    return divideByZoom ? scale / fViewZoom : scale;
}

bool QK_Graphics::WorldToScreen(const QK_Vector2& point, QK_Point& out) const {
    return WorldToScreen(point, &out, 0.0f, 0.0f, 1.0f);
}

bool QK_Graphics::WorldToScreen(const QK_Vector2& point, QK_Point* out, float dx, float dy, float scale) const {
    const std::optional<QK_Vector2> projected = Project(point.x, point.y);
    if (!projected) {
        *out = kHiddenPixel;
        return false;
    }
    // The offset is in target pixels and is added before scaling and rounding. The division that
    // follows drops the fraction: pixel 7 at a scaling of 2 becomes 3.
    const QK_Point pixel = RoundToPixel((*projected + QK_Vector2(dx, dy)) * scale);
    out->Set(pixel.x / fPixelScaling, pixel.y / fPixelScaling);
    return true;
}

bool QK_Graphics::WorldToScreen(const QK_Vector2& point, QK_Vector2& out) const {
    const std::optional<QK_Vector2> pixel = Project(point.x, point.y);
    const QK_Vector2 half = ToVector({fImage.width, fImage.height}) * 0.5f;
    // Both axes are divided by half the height, so y runs from 1 at the top to -1 at the bottom
    // and x depends on the aspect ratio: in an 800 by 600 image pixel (800, 300) gives about
    // (1.33, 0).
    out = pixel ? QK_Vector2(pixel->x - half.x, half.y - pixel->y) / half.y : kHiddenScreenPoint;
    return pixel.has_value();
}

void QK_Graphics::ScreenToWorld(const QK_Point& screen, QK_Vector2& out) const {
    out = Matrix().Inverse().Transformed(ToVector(screen) * static_cast<float>(fPixelScaling));
}

void QK_Graphics::ScreenToWorld(const QK_Point& screen, QK_Vector3& out) const {
    const QK_Vector2 pixel = ToVector(screen) * static_cast<float>(fPixelScaling);
    out = Matrix().Inverse().Transformed(QK_Vector3(pixel.x, pixel.y, 0.0f));
}

HomogeneousPoint QK_Graphics::ToHomogeneous(float x, float y, float z) const {
    float point[] = {x, y, z, 1.0f};
    Matrix().TransformHomo(point);
    return {point[0], point[1], point[2], point[3]};
}

HomogeneousCurve QK_Graphics::ToHomogeneous(const QK_Vector2* points) const {
    HomogeneousCurve curve;
    for (size_t i = 0; i < curve.size(); ++i)
        curve[i] = ToHomogeneous(points[i].x, points[i].y);
    return curve;
}

std::optional<QK_Vector2> QK_Graphics::Project(float x, float y, float z) const {
    const HomogeneousPoint point = ToHomogeneous(x, y, z);
    const QK_Vector2 pixel = point.Projected();
    // A positive but tiny w can still overflow the division, hence the second test.
    return point.w > 0 && pixel.IsFinite() ? std::optional(pixel) : std::nullopt;
}

std::optional<QK_Point> QK_Graphics::ProjectToPixel(float x, float y, float z) const {
    const std::optional<QK_Vector2> pixel = Project(x, y, z);
    return pixel ? std::optional(RoundToPixel(*pixel)) : std::nullopt;
}

std::optional<QK_Rect> QK_Graphics::TransformCorners(QK_Vector2 leftTop, QK_Vector2 rightBottom) const {
    if (!leftTop.IsFinite() || !rightBottom.IsFinite())
        return std::nullopt;
    Matrix().Transform(leftTop);
    Matrix().Transform(rightBottom);
    // Finite corners can overflow in the transform, so they are tested again before rounding.
    if (!leftTop.IsFinite() || !rightBottom.IsFinite())
        return std::nullopt;
    // The corners are not sorted: a matrix that flips y, as in a vector view, can give a top
    // greater than the bottom.
    return QK_Rect(RoundToPixel(leftTop.x), RoundToPixel(leftTop.y), RoundToPixel(rightBottom.x),
                   RoundToPixel(rightBottom.y));
}

// Both edges are inclusive, so the end edge goes to the last device pixel of its logical pixel: at
// a scaling of 2, 3 to 5 becomes 6 to 11.
QK_Rect QK_Graphics::ToDevicePixels(const QK_Rect& rect) const {
    const auto start = [this](int edge) { return LimitPixel(int64_t{edge} * fPixelScaling); };
    const auto end = [this](int edge) { return LimitPixel((int64_t{edge} + 1) * fPixelScaling - 1); };
    return {start(rect.left), start(rect.top), end(rect.right), end(rect.bottom)};
}
