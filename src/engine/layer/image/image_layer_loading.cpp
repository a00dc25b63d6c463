#include <cmath>
#include <utility>

#include "base/text/number_text.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/image/picture_adjustments.h"
#include "engine/layer/image/picture_support.h"
#include "engine/layer/image/placeholder_picture.h"
#include "engine/layer/image/psd_reference.h"
#include "engine/story/plix_utils.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/exif_orientation.h"
#include "media/image/psd/qk_psd_reader.h"
#include "media/image/qk_image_cache.h"
#include "media/image/qk_image_io.h"
#include "media/movie/qk_movie_reader.h"

namespace {

/// The toon effect is slow, and its lines are a fixed number of pixels wide.
constexpr int kLongestToonSide = 1024;
constexpr int kFadedAlpha = 128;
/// How far the shape saved for a picture may be from its pixels' proportions and still have been fitted to them: the
/// shape is written to six digits, and the toon effect's pixels are rounded to whole ones.
constexpr float kFittedAspectTolerance = 0.005f;

/// The document's frame is two units high.
float UnitsPerPixel(const VexoDoc& doc) {
    return 2 / float(doc.Height());
}

int CopyAtDepth(const QK_image* source, QK_BaseImage& destination, int depth) {
    const int result = destination.Initialize(source->width, source->height, depth);
    if (result == kResultOk)
        ConvertDepth(source, destination);
    return result;
}

}  // namespace

int ImageLayer::ReplaceSourceImage(const char* path) {
    const QK_Path oldPath = std::exchange(fSourceImage, QK_Path(path));
    fExportedImagePath = "";
    if (!oldPath.IsEmpty() && fAudioFile == oldPath)
        SetAudioFile("");
    CloseSource();
    SetShape(-1, -1);
    const int result = LoadImage(32, fDoc);
    if (fDoc && oldPath != fSourceImage)
        fDoc->MediaPathChanged(oldPath, fSourceImage);
    return result;
}

const char* ImageLayer::SourceImage(QK_SecureAccess** access) const {
    return WithoutAccessRecord(fSourceImage, access);
}

QK_Path ImageLayer::SourceFile() const {
    return PsdReference(fSourceImage).fFile;
}

bool ImageLayer::IsMovieLayer() const {
    return fSourceImage.Supertype() == "video";
}

void ImageLayer::UnloadImage() {
    fTexture.Release();
    fImage.Free();
}

void ImageLayer::CloseSource() {
    UnloadImage();
    fMovieReader.reset();
    fUnmaskedImage.Free();
    fToon.SetPreview(fToon.IsPreview());
}

/// A movie is opened again at once, since its length is asked for without drawing it.
void ImageLayer::ReopenSource() {
    const bool wasMovie = fMovieReader != nullptr;
    // Other layers and documents may still share the old pixels.
    QK_ImageCache::Instance()->ForgetFile(fSourceImage);
    fExportedImagePath = "";
    CloseSource();
    if (wasMovie) {
        SetAudioFile(fSourceImage, fReverseMovie);
        LoadImage(32, fDoc);
    }
}

int ImageLayer::LoadImage(int depth, VexoDoc* doc) {
    int result = kResultOk;
    if (fImage.PixelBits() != depth) {
        UnloadImage();
        result = LoadSource(depth, doc);
        fSourceResult = result;
        if (result == kResultOk)
            fSourceModDate = SourceFile().ModificationDate();
        if (!fImage.IsValid())
            CopyAtDepth(PlaceholderPicture(SourceFile().FileExists()), fImage, depth);
    }
    FitShapeTo(fImage, doc);
    return result;
}

int ImageLayer::CheckSource(VexoDoc* doc) {
    if (!fImage.IsValid() && LoadChangesOnlyPixels() && QK_ImageIo::HasReadableHeader(fSourceImage))
        return kResultOk;
    LoadImage(32, doc);
    return fSourceResult;
}

/// A load fits an unset shape to the pixels, stands up a photo turned on its side by its file, places a Photoshop
/// layer, turns the picture by its quarter turns and fits its shape again, or opens a movie.
bool ImageLayer::LoadChangesOnlyPixels() const {
    return fWidth >= 0 && fHeight >= 0 && !IsMovieLayer() && !fMovieReader &&
           PictureAdjustments(fMetadata).fQuarterTurns % 4 == 0 && !TurnsOnItsSide(ReadExifOrientation(SourceFile()));
}

QK_String ImageLayer::UnreadableText(int result) const {
    return "Could not read " + SourceFile() + ": " + PlixUtils::UnreadableSourceReason(SourceImage(), result);
}

int ImageLayer::LoadSource(int depth, VexoDoc* doc) {
    if (!fMovieReader)
        fMovieReader = OpenMovie(fSourceImage);
    if (fMovieReader)
        return LoadMovie(depth);

    // A movie that is missing for now keeps the rate that the user gave it.
    if (!IsMovieLayer())
        fInterpretedFps = -1;
    if (depth == 32)
        return LoadImage(&fImage, doc);
    QK_CachedImage full;
    const int result = LoadImage(&full, doc);
    return result == kResultOk ? CopyAtDepth(full, fImage, depth) : result;
}

int ImageLayer::LoadMovie(int depth) {
    if (!fToon.IsPreview() && !HoldsSoundOf(fSourceImage, fReverseMovie))
        SetAudioFile(fSourceImage, fReverseMovie);
    if (fInterpretedFps < 0)
        fInterpretedFps = MovieFileFps();
    fLastMovieFrame = kNoMovieFrame;
    return fImage.Initialize(fMovieReader->GetWidth(), fMovieReader->GetHeight(), depth);
}

bool ImageLayer::UsesOwnPixels() const {
    return fFadedMode || fToonEffect || !fMaskingPoints.empty() || PictureAdjustments(fMetadata).ChangesColors();
}

int ImageLayer::LoadImage(QK_CachedImage* image, VexoDoc* doc) {
    const int maxSide = fToonEffect ? kLongestToonSide : 0;
    const int result = UsesOwnPixels() ? QK_ImageIo::LoadImage(fSourceImage, image, maxSide, true)
                                       : QK_ImageCache::Instance()->LoadImage(fSourceImage, image, maxSide, true);
    if (result == kResultOk) {
        FitShapeTo(*image, doc);
        StandShapeUpright(*image);
    }
    if (doc)
        PlacePsdLayer(*doc);
    if (result == kResultOk) {
        ProcessLoadedPixels(*image, doc);
        fSourceModDate = SourceFile().ModificationDate();
    }
    return result;
}

void ImageLayer::ProcessLoadedPixels(QK_CachedImage& image, const VexoDoc* doc) {
    const PictureAdjustments adjustments(fMetadata);
    for (int turn = std::abs(adjustments.fQuarterTurns % 4); turn > 0; --turn)
        Rotate(image, adjustments.fQuarterTurns > 0, doc);
    for (const MaskingPoint& point : fMaskingPoints)
        ApplyMask(point, image);
    if (fToonEffect)
        ApplyToonEffect(&image);
    adjustments.ApplyToColors(image);
    if (fFadedMode)
        QK_ImageOps::RescaleAlpha(image, 0, 255, kFadedAlpha);
}

void ImageLayer::FitShapeTo(const QK_CachedImage& image, const VexoDoc* doc) {
    if (!doc || !image.IsValid() || (fWidth >= 0 && fHeight >= 0))
        return;
    // The story holds the shape as its file will, so that the picture samples alike before saving and after opening.
    if (fHeight < 0)
        fHeight = AsCompactText(float(image.OriginalHeight()) * UnitsPerPixel(*doc));
    fWidth = AsCompactText(fHeight * float(image.OriginalWidth()) / float(image.OriginalHeight()));
}

void ImageLayer::StandShapeUpright(const QK_CachedImage& image) {
    const float width = float(image.OriginalWidth());
    const float height = float(image.OriginalHeight());
    if (fWidth <= 0 || fHeight <= 0 || width <= 0 || height <= 0 || !TurnsOnItsSide(ReadExifOrientation(SourceFile())))
        return;
    const auto fitted = [&](float aspect) { return std::abs(fWidth / fHeight / aspect - 1) <= kFittedAspectTolerance; };
    if (fitted(height / width) && !fitted(width / height))
        std::swap(fWidth, fHeight);
}

/// Puts a Photoshop layer where it lies on its canvas, with the canvas centred on the parent's origin. A layer that has
/// not moved in its file stays where the user has put it.
void ImageLayer::PlacePsdLayer(const VexoDoc& doc) {
    const PsdReference source(fSourceImage);
    QK_PsdReader reader;
    if (source.fSuffix.size() <= 2 || reader.Open(source.fFile) != kResultOk)
        return;
    const QK_Rect layer = reader.LayerBounds(TruncateToInt(double(std::strtol(&source.fSuffix[1], nullptr, 10))));
    const QK_Rect canvas = reader.DocBounds();
    if (layer.bottom <= layer.top || layer == fPsdLayerBounds)
        return;

    // The reader's right and bottom edges are exclusive.
    const float unit = UnitsPerPixel(doc);
    const QK_Vector2 size(float(layer.right) - float(layer.left), float(layer.bottom) - float(layer.top));
    fPsdLayerBounds = layer;
    SetShape(AsCompactText(size.x * unit), AsCompactText(size.y * unit));
    const float x = float(layer.left) + (size.x - float(canvas.right - canvas.left)) / 2;
    const float y = float(layer.top) + (size.y - float(canvas.bottom - canvas.top)) / 2;
    fTranslation.SetValue(fTranslation.GetKeyWhen(0), QK_Vector3(AsCompactText(x * unit), AsCompactText(-y * unit), 0));
}

void ImageLayer::RotateImage(bool clockwise) {
    fTexture.Release();
    Rotate(fImage, clockwise, fDoc);
}

void ImageLayer::Rotate(QK_CachedImage& image, bool clockwise, const VexoDoc* doc) {
    const QK_BaseImage turned(image.Height(), image.Width());
    if (!turned.IsValid() || !image.Image()->Is32Bit())
        return;
    (clockwise ? QK_ImageOps::Rotate90 : QK_ImageOps::RotateMinus90)(image, turned);
    if (image.CopyFrom(turned) == kResultOk && doc) {
        SetShape(-1, -1);
        FitShapeTo(image, doc);
    }
}

QK_BaseImage* ImageLayer::Thumbnail(int width, int height) {
    if (!fThumbnail.IsValid() && fImage.IsValid() &&
        fThumbnail.Initialize(width, height, fImage.PixelBits()) == kResultOk)
        QK_ImageOps::StretchBlit(fImage, fThumbnail, 0, 0, width, height, true);
    return &fThumbnail;
}
