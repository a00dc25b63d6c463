/*
 * Applies a layer's effects in place to its rendered image. Apply finds the visible pixels and the
 * scale, runs the pixel effects one after another, each on the result of those before, then lays a
 * perspective shadow beneath and settles the opacity. fArea and fView describe the same rectangle
 * and move together through Grow, which an effect calls before it takes a silhouette of that area.
 * A render style can replace the layer's own outline and shadow.
 */
#include "engine/layer/base/layer_effects.h"

#include <algorithm>

#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/silhouette.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/base/vexo_render_options.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_color_ops.h"
#include "gfx/image/qk_image_ops.h"

namespace {

using Ops = QK_ImageOps;

constexpr float kWidestOutline = 30;  // Pixels.

// The render styles' sizes, in document heights. They stay the same however the layer is scaled.
constexpr float kStyleLineWidth = 2.0f / 243;
constexpr float kCutoutShadowOffset = 1.0f / 243;
constexpr float kCutoutShadowExpansion = 1.0f / 486;

// Rows count downward, so the sine is negated: an angle of 90 degrees and a distance of 10 give
// (0, -10), ten rows up.
QK_Point Shift(float angle, float distance) {
    return {RoundToInt(std::cos(angle) * distance), RoundToInt(-std::sin(angle) * distance)};
}

/// How far a shifted, spread and blurred silhouette can reach.
double SilhouetteReach(QK_Point shift, float spread, float blur) {
    // The larger of the two shifts is enough, since Grown moves all four edges alike. A shift of
    // (3, -4), spread 2 and blur 5 give 10 + 4 + 2 + 1 = 17, and 18 with the last pixel.
    return std::round(2.0 * blur + std::max(std::abs(double(shift.x)), std::abs(double(shift.y))) + spread + 1) + 1;
}

double BlurReach(float radius) {
    return 2 * std::trunc(double{radius}) + 3;
}

/// Moves the edges outward, never inward, and stays inside the image.
QK_Rect Grown(QK_Rect area, double pixels, const QK_image& image) {
    // An edge moved by width plus height is past the border from anywhere in the image, so the
    // limit loses nothing and keeps the coordinates small.
    const int limit = image.width + image.height;
    const int distance = std::clamp(TruncateToInt(pixels), 0, limit);
    area.InsetBy(-distance, -distance);
    image.Bounds().Clip(area);
    return area;
}

/// Calls `combine(pixel, other)` for the pixels of two images of one size.
template <class Combine>
void CombinePixels(const QK_image& image, const QK_image& other, Combine combine) {
    // An invalid image ends the loop before a row is read. Only the first image's size is used, so
    // the other must be at least as large.
    for (int y = 0; image.IsValid() && other.IsValid() && y < image.height; ++y) {
        Pixel32* row = image.Row32(y);
        const Pixel32* otherRow = other.Row32(y);
        for (int x = 0; x < image.width; ++x)
            combine(row[x], otherRow[x]);
    }
}

/// Mixes a straight colour into a premultiplied pixel, whose alpha stays.
void ShadePixel(Pixel32& pixel, Pixel32 shade) {
    if (shade.a == 0)
        return;
    // The shade is straight, so the pixel's value is divided by its alpha, mixed, and multiplied
    // back.
    const auto mix = [&](uint8_t value, uint8_t toward) {
        return MulAlpha(pixel.a, MixAlpha(shade.a, toward, DivAlpha(pixel.a, value)));
    };
    pixel = {pixel.a, mix(pixel.r, shade.r), mix(pixel.g, shade.g), mix(pixel.b, shade.b)};
}

/// Both pixels are premultiplied.
void PutBeneath(Pixel32& pixel, Pixel32 under) {
    if (under.a == 0)
        return;
    // The lower pixel shows through what the upper leaves open: alpha 200 over alpha 100 adds
    // about 55 * 100 / 255 = 22, giving 222.
    const auto add = [&](uint8_t over, uint8_t beneath) {
        return ClampToByte(over + MulAlpha(255 - pixel.a, beneath));
    };
    pixel = pixel.a == 0
                ? under
                : Pixel32{add(pixel.a, under.a), add(pixel.r, under.r), add(pixel.g, under.g), add(pixel.b, under.b)};
}

}  // namespace

LayerEffects::LayerEffects(VexoLayer& layer, const RenderContext& context, LayerImage& image)
    : fLayer(layer), fContext(context), fImage(image), fDocHeight(float(context.fDoc->Height())) {}

// Without a render style, with a style other than these two, or for a layer that ProcessThisLayer
// turns down, the result is RS_LAYER_NORMAL and the layer's own settings hold.
VexoLayerRenderStyle LayerEffects::StyleFor(const VexoLayer& layer, const VexoRenderOptions& options) {
    const VexoLayerRenderStyle style = options.fRenderStyle ? options.fRenderStyle->fLayerStyle : RS_LAYER_NORMAL;
    const bool known = style == RS_LAYER_HEAVY_OUTLINE || style == RS_LAYER_CUTOUT;
    return known && VexoRenderStyle::ProcessThisLayer(&layer) ? style : RS_LAYER_NORMAL;
}

bool LayerEffects::Apply() {
    if (const std::optional<QK_Rect> visible = fImage.VisibleBounds()) {
        fArea = *visible;
        fView = fImage.View(fArea);
        // Must precede the effects, because Pixels multiplies by fScale.
        fScale = MeasureScale();
        ApplyToVisiblePixels();
    }
    // Kept outside the test for visible pixels, because this shadow comes from a fresh rendering
    // of the layer and not from its image.
    if (fLayer.fPerspectiveShadow.value)
        AddPerspectiveShadow();
    return Finish();
}

float LayerEffects::MeasureScale() const {
    // The layer's transform is applied only to read the zoom, and Pop takes it off again. A
    // graphics height of 1080, a document height of 540 and a zoom of 1 give a scale of 2.
    XGraphics& g = *fContext.fGraphics;
    g.Push();
    fLayer.ApplyLayerTransform(fContext.fDoc, &g);
    const float zoom = fLayer.HasScaleCompensation() ? g.CurrentScale(false) : g.ViewZoom();
    g.Pop();
    return float(g.Height()) / fDocHeight * zoom;
}

void LayerEffects::ApplyToVisiblePixels() {
    if (fLayer.fAmbientOcclusion.value * fScale >= kEpsilon)
        AutoShade();

    float blur = Pixels(fLayer.fBlur.value);
    if (fLayer.fThreshold.value * 255 > kEpsilon) {
        // A blur under a threshold rounds the shapes off, and is then spent.
        Blur(std::exchange(blur, 0));
        Ops::SoftThreshold(&fView, RoundToByte(fLayer.fThreshold.value * 255));
    }
    if (fLayer.fLayerColorOn.value)
        Tint();
    if (fLayer.fHsvImageCache.IsValid())
        ShiftHues();
    if (fLayer.fLayerShading.value)
        Shade();
    // The outline comes before the shadow, so the shadow is cast by the outlined shape.
    if (const std::optional<Outline> outline = WantedOutline())
        AddOutline(*outline);
    if (const std::optional<Shadow> shadow = WantedShadow())
        AddShadow(*shadow);
    // Last, so that it softens the outline and shadow too. After a threshold blur is 0, and only
    // the depth of field is left.
    Blur(blur + fLayer.DepthOfFieldBlur(fContext.fDoc) * fDocHeight);
}

// Touching the new area matters: LayerImage clears only touched pixels before its memory goes back
// to the pool, so anything written elsewhere would turn up in a later image.
void LayerEffects::Grow(double pixels) {
    fArea = Grown(fArea, pixels, *fImage.Image());
    fView = fImage.View(fArea);
    fImage.Touch(fArea);
}

// The layer differs most from its blurred copy near edges. Inverted, that difference is darkest
// there, and multiplying it in darkens them.
void LayerEffects::AutoShade() {
    const Silhouette edges(fImage, fArea);
    Ops::BlurFloat(edges.Pixels(), Pixels(fLayer.fAmbientOcclusion.value));
    Ops::BlitDifference(&fView, edges.Pixels(), 0, 0);
    Ops::BlurQuick(edges.Pixels(), 1);
    Ops::Invert(edges.Pixels());
    Ops::Desaturate(edges.Pixels());
    Ops::Brighten(edges.Pixels(), 0.1f);
    Ops::BlitMultiply(edges.Pixels(), &fView, 0, 0);
}

void LayerEffects::Blur(float radius) {
    // Written as a negation so that a NaN radius returns as well as zero and negative ones.
    if (!(radius > kEpsilon * fDocHeight))
        return;
    if (radius > 0.5f)
        Grow(BlurReach(radius));
    Ops::BlurFloat(&fView, radius);
}

void LayerEffects::Tint() {
    const rgb_color color = fLayer.fLayerColor.value;
    // The tint and the alpha scaling work on straight colours; the last step multiplies them again
    // for the effects that follow.
    Ops::PrepForBlackAlpha(&fView);
    Ops::TintImage(&fView, {color.r, color.g, color.b, 255});
    if (color.a != 255)
        Ops::RescaleAlpha(&fView, 0, 255, color.a);
    Ops::PremultiplyAlpha(&fView);
}

void LayerEffects::ShiftHues() {
    const QK_image& pattern = *fLayer.fHsvImageCache.Image();
    for (int y = fArea.top; pattern.Is32Bit() && y <= fArea.bottom; ++y) {
        for (int x = fArea.left; x <= fArea.right; ++x) {
            Pixel32& pixel = fImage.Row32(y)[x];
            if (pixel.a == 0)
                continue;
            // The pattern is tiled from the image's origin, not from fArea, so growing the area
            // doesn't move it. A channel of 128 changes nothing, 138 adds 10 and 118 takes 10
            // away, within 0 to 255.
            const Pixel32 shift = pattern.Row32(y % pattern.height)[x % pattern.width];
            const hsv_color was = QK_ColorOps::Rgb2Hsv(pixel.Color());
            pixel = Pixel32::FromColor(
                QK_ColorOps::Hsv2Rgb({ClampToByte(was.h + shift.r - 128), ClampToByte(was.s + shift.g - 128),
                                      ClampToByte(was.v + shift.b - 128), pixel.a}));
        }
    }
}

/// Darkens what a shifted copy of the layer does not cover, or for a negative offset what it does.
void LayerEffects::Shade() {
    const bool inverted = fLayer.fShadingOffset.value * fScale < -kEpsilon;
    // Both signs move the copy away from the shading angle: at angle 0, an offset of 10 pixels is
    // turned by half a circle to x = -10, and an offset of -10 gives x = -10 unturned.
    const QK_Point shift =
        Shift(fLayer.fShadingAngle.value + (inverted ? 0 : kPiF), Pixels(fLayer.fShadingOffset.value));
    const float contraction = Pixels(fLayer.fShadingContraction.value);
    const float blur = Pixels(fLayer.fShadingBlur.value);
    Grow(SilhouetteReach(shift, contraction, blur));

    Silhouette lit(fImage, fArea, shift);
    if (inverted)
        Ops::InvertAlpha(lit.Pixels());
    // Either way the shifted shape is drawn in: by shrinking its alpha, or by growing the inverse.
    lit.Spread(inverted ? contraction : -contraction);
    lit.Blur(blur, fLayer.fShadingThreshold.value);

    const rgb_color color = fLayer.fShadingColor.value;
    // The image is passed twice only to visit its pixels. Coverage turns into its opposite: alpha
    // 55 with an opaque colour becomes 200. The colour stays straight, as ShadePixel expects.
    CombinePixels(*lit.Pixels(), *lit.Pixels(), [color](Pixel32& pixel, Pixel32) {
        pixel = {MulAlpha(255 - pixel.a, color.a), color.r, color.g, color.b};
    });
    lit.Roughen(fLayer.fShadingNoiseAmp.value * fScale, fLayer.fShadingNoiseScale.value / fScale);
    CombinePixels(fView, *lit.Pixels(), ShadePixel);
}

rgb_color LayerEffects::PaperColor() const {
    rgb_color background = fContext.fDoc->BackCol();
    // fRenderStyle is set here, since WantedOutline asks for paper only when StyleFor has returned
    // RS_LAYER_CUTOUT.
    switch (fContext.fOptions->fRenderStyle->fFillStyle) {
        case RS_FILL_BACKGROUND: return background;
        case RS_FILL_BACKGROUND_SHOWTHROUGH: return {background.r, background.g, background.b, 220};
        default: break;
    }
    hsv_color paper = QK_ColorOps::Rgb2Hsv({237, 237, 225, 255});
    // The layer's own number varies the brightness, so a layer keeps its shade while that number
    // stays. A value of 60 gives 12 - 24 = -12.
    paper.v = ClampToByte(paper.v + fLayer.fRandomNum % 48 - 24);
    return QK_ColorOps::Hsv2Rgb(paper);
}

std::optional<LayerEffects::Outline> LayerEffects::WantedOutline() const {
    const VexoLayerRenderStyle style = StyleFor(fLayer, *fContext.fOptions);
    // A style's line replaces the layer's outline and ignores fScale: a document height of 729
    // gives 6 pixels.
    if (style != RS_LAYER_NORMAL)
        return Outline{kStyleLineWidth * fDocHeight, style == RS_LAYER_CUTOUT ? PaperColor() : QK_ColorOps::Black};
    if (fLayer.fLayerOutline.value)
        return Outline{Pixels(fLayer.fOutlineWidth.value), fLayer.fOutlineColor.value};
    return std::nullopt;
}

std::optional<LayerEffects::Shadow> LayerEffects::WantedShadow() const {
    // Only the cutout style brings its own shadow. Under the heavy outline the layer's shadow
    // settings still count.
    if (StyleFor(fLayer, *fContext.fOptions) == RS_LAYER_CUTOUT) {
        return Shadow{VexoLayer::kDefaultLightAngle, kCutoutShadowOffset * fDocHeight,
                      kCutoutShadowExpansion * fDocHeight, kStyleLineWidth * fDocHeight,
                      VexoLayer::kDefaultShadowColor};
    }
    if (!fLayer.fLayerShadow.value)
        return std::nullopt;
    return Shadow{fLayer.fShadowAngle.value, Pixels(fLayer.fShadowOffset.value), Pixels(fLayer.fShadowExpansion.value),
                  Pixels(fLayer.fShadowBlur.value), fLayer.fShadowColor.value};
}

void LayerEffects::LayOver(const Silhouette& under) {
    // Tested before the colours are divided, so an invalid silhouette leaves the layer untouched.
    if (!under.Pixels()->IsValid())
        return;
    Ops::PrepForBlackAlpha(&fView);
    // The layer is drawn onto the silhouette and the result copied back, which puts the silhouette
    // beneath.
    Ops::BlitAlpha(&fView, under.Pixels(), 0, 0, true);
    Ops::Blit(under.Pixels(), &fView);
}

void LayerEffects::AddOutline(const Outline& outline) {
    const float width = std::clamp(outline.fWidth, 0.0f, kWidestOutline);
    // A width of 4.6 grows the area by 5 + 1 = 6 pixels; half a pixel or less needs no room.
    if (width > 0.5f)
        Grow(RoundToInt(width) + 1);
    Silhouette border(fImage, fArea);
    border.Spread(width);
    PaintSilhouette(border.Pixels(), outline.fColor);
    LayOver(border);
}

void LayerEffects::AddShadow(const Shadow& shadow) {
    const QK_Point shift = Shift(shadow.fAngle, shadow.fOffset);
    Grow(SilhouetteReach(shift, shadow.fExpansion, shadow.fBlur));
    Silhouette shade(fImage, fArea, shift);
    shade.Spread(shadow.fExpansion);
    // The threshold and the noise come from the layer even when the style supplies the other
    // values.
    shade.Blur(shadow.fBlur, fLayer.fShadowThreshold.value);
    PaintSilhouette(shade.Pixels(), shadow.fColor);
    shade.Roughen(fLayer.fShadowNoiseAmp.value * fScale, fLayer.fShadowNoiseScale.value / fScale);
    LayOver(shade);
}

void LayerEffects::RenderOnGround(LayerImage& ground) const {
    VexoRenderOptions& options = *fContext.fOptions;
    // These options and the layer's flag are shared with the main rendering, so they are changed
    // only for the length of this call.
    const ScopedValue shadowPass(options.fShadowPass, true);
    const ScopedValue detached(options.fAuxGraphics, nullptr);
    const ScopedValue lying(fLayer.fRenderingPerspectiveShadow, true);

    XGraphics g;
    BeginSecondContext(g, *fContext.fGraphics, options);
    g.SetIdentityMatrix();
    g.ApplyMatrix(fContext.fGraphics->CurrentTransform());
    g.ApplyMatrix(fLayer.fParticleTransform);
    RenderAllPasses(fLayer, {fContext.fDoc, &g, ground.Image(), fContext.fScratch, &options});
    g.EndDraw();
}

void LayerEffects::AddPerspectiveShadow() {
    LayerImage ground(fContext.fTarget->width, fContext.fTarget->height);
    if (ground.IsValid())
        RenderOnGround(ground);
    std::optional<QK_Rect> area = ground.VisibleBounds();
    if (!area)
        return;

    // Measured in document heights without fScale, which is left at 1 when the layer's image has
    // no visible pixels.
    const float blur = fLayer.fPerspectiveBlur.value * fDocHeight;
    if (blur > kEpsilon)
        area = Grown(*area, BlurReach(blur), *ground.Image());
    ground.Touch(*area);
    const QK_image shade = ground.View(*area);
    BlurSilhouette(&shade, blur, fLayer.fPerspectiveThreshold.value);
    PaintSilhouette(&shade, fLayer.fPerspectiveColor.value);

    // The ground lies in the middle of the layer's image, which may have a margin.
    const QK_Point margin((fImage.Width() - ground.Width()) / 2, (fImage.Height() - ground.Height()) / 2);
    // With an image 1200 wide and a ground 1000 wide the margin is 100, so ground column 50 lands
    // in column 150.
    QK_Rect inImage = *area;
    inImage.OffsetBy(margin.x, margin.y);
    if (!fImage.Image()->Bounds().Clip(inImage))
        return;
    // Taken back from the clipped rectangle, so that both views have one size, as CombinePixels
    // needs.
    QK_Rect onGround = inImage;
    onGround.OffsetBy(-margin.x, -margin.y);
    fImage.Touch(inImage);
    CombinePixels(fImage.View(inImage), ground.View(onGround), PutBeneath);
}

bool LayerEffects::Finish() {
    // A layered file keeps a top-level layer's opacity in the layer's own record.
    const uint8_t opacity = RoundToByte(fLayer.fAlpha.value * 255);
    if (opacity == 255 || (!fLayer.Parent() && fContext.fOptions->fPsdWriter))
        return true;
    // The opacity scales straight alphas, so the colours are divided first.
    const QK_image touched = fImage.TouchedView();
    // The whole touched part is scaled, not just fView, because the perspective shadow can lie
    // outside fArea.
    Ops::PrepForBlackAlpha(&touched);
    Ops::RescaleAlpha(&touched, 0, 255, opacity);
    // The colours stay divided, and the caller must blend them as straight.
    return false;
}
