/*
 * Edits the masks and toon effect of an image layer, either on the loaded pixels or by dropping
 * them so that the next load applies the stored settings. While a masking point is edited, a copy
 * of the pixels from before it lets each new tolerance start afresh, and finalizing frees that
 * copy. The texture is released along with such changes, since it would still show the old pixels.
 */
#include "engine/layer/image/image_layer.h"
#include "gfx/draw/qk_graphics.h"

void ImageLayer::ApplyMask(const MaskingPoint& point, const QK_image* image) const {
    const QK_Vector2 seed = LayerToPixel(point.fSeed, *image);
    QK_Graphics(image).FloodClearAlpha(RoundToInt(seed.x), RoundToInt(seed.y), point.fTolerance, point.fReverse);
}

void ImageLayer::AddMaskingPoint(QK_Vector2 seed, int tolerance, bool reverseMask) {
    fMaskingPoints.push_back({seed, tolerance, reverseMask});
    fEditingMaskingPoint = true;
    // The copy has to be taken before the pixels can be unloaded below. A failed copy is freed, so
    // its validity tells the later steps whether they can work on the pixels directly.
    if (fUnmaskedImage.CopyFrom(fImage) != kResultOk)
        fUnmaskedImage.Free();
    // Until now the pixels may have been the cache's.
    if (fMaskingPoints.size() == 1)
        UnloadImage();
    // For the first point the pixels are gone by now, so this just stores the tolerance and the
    // next load applies the mask. For later points it masks the loaded pixels.
    AdjustMaskingPointTolerance(tolerance);
}

void ImageLayer::AdjustMaskingPointTolerance(int tolerance) {
    if (!fEditingMaskingPoint)
        return;
    fMaskingPoints.back().fTolerance = tolerance;
    fTexture.Release();
    // A flood fill cannot be undone, so going from tolerance 40 back to 10 has to start from the
    // copy.
    if (fImage.IsValid() && fUnmaskedImage.IsValid() && fImage.CopyFrom(fUnmaskedImage) == kResultOk)
        ApplyMask(fMaskingPoints.back(), fImage);
}

void ImageLayer::FinalizeMaskingPoint() {
    fEditingMaskingPoint = false;
    fTexture.Release();
    // Without the copy the loaded pixels may lack the mask, so they are loaded again with all
    // points applied.
    if (!fUnmaskedImage.IsValid())
        UnloadImage();
    fUnmaskedImage.Free();
}

void ImageLayer::ClearMaskingPoints() {
    fMaskingPoints.clear();
    fEditingMaskingPoint = false;
    fUnmaskedImage.Free();
    UnloadImage();
}

void ImageLayer::SetToonEffect(bool on, int minEdge, int maxEdge, int gray, int black, int saturation, int lightness,
                               int quantize) {
    const ToonSettings settings = {minEdge, maxEdge, gray, black, saturation, lightness, quantize};
    if (on == fToonEffect && settings == fToonSettings)
        return;
    const bool switched = on != fToonEffect;
    fToonEffect = on;
    fToonSettings = settings;

    fTexture.Release();
    // Makes a movie decode its frame again, which applies the new settings even if the frame
    // number stays the same.
    fLastMovieFrame = kNoMovieFrame;
    // A movie or preview picture keeps its image when just the settings change. A still picture
    // has the old effect in its pixels and must be loaded anew.
    if (switched || !(fMovieReader || fToon.HasPreviewPicture()))
        UnloadImage();
    if (!on || !fToon.HasPreviewPicture())
        return;
    // Loading applies the effect by itself.
    if (fImage.PixelBits() == 32)
        ApplyToonEffect(&fImage);
    else
        LoadImage(32, fDoc);
}

bool ImageLayer::HasToonEffect(int* minEdge, int* maxEdge, int* gray, int* black, int* saturation, int* lightness,
                               int* quantize) const {
    *minEdge = fToonSettings.fMinEdgeThreshold;
    *maxEdge = fToonSettings.fMaxEdgeThreshold;
    *gray = fToonSettings.fGrayThreshold;
    *black = fToonSettings.fBlackThreshold;
    *saturation = fToonSettings.fSaturation;
    *lightness = fToonSettings.fLightness;
    *quantize = fToonSettings.fQuantize;
    // The settings are filled in even when the effect is off.
    return fToonEffect;
}

void ImageLayer::BeginToonPreview() {
    fToon.SetPreview(true);
}

void ImageLayer::EndToonPreview() {
    fToon.SetPreview(false);
    UnloadImage();
}

void ImageLayer::ApplyToonEffect(QK_BaseImage* image) {
    fToon.Apply(image->Image(), fToonSettings);
}
