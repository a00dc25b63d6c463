/*
 * Holds the picture's geometry: its size in layer units, its crop, and the conversion between
 * layer positions and pixels. The crop is kept as fractions of the picture, and each change is
 * copied into the metadata, from which RestoreCropping reads it back. Tiles applies the crop to
 * the centred picture, and Bounds measures the first tile.
 */
#include "engine/layer/image/image_layer.h"

#include "engine/layer/base/picture_rect.h"
#include "engine/layer/image/tracking_point.h"
#include "engine/vexo_globals.h"
#include "media/movie/qk_movie_reader.h"

namespace {

constexpr const char* kCroppedKey = "QK_imageCropped";
constexpr const char* kCroppingMinKey = "QK_imageCroppingMin";
constexpr const char* kCroppingMaxKey = "QK_imageCroppingMax";

QK_BBox BoxBetween(QK_Vector2 a, QK_Vector2 b) {
    QK_BBox box;
    box.AccumulatePoint(QK_Vector3(a));
    box.AccumulatePoint(QK_Vector3(b));
    return box;
}

}  // namespace

ImageLayer::ImageLayer() : fSamplingMode(VexoGlobals::ImageSamplingMode) {
    fParentBone = kBoneWarpedImage;
}

ImageLayer::~ImageLayer() = default;

void ImageLayer::SetShape(float width, float height) {
    fWidth = width;
    fHeight = height;
}

void ImageLayer::GetShape(float* width, float* height) const {
    *width = fWidth;
    *height = fHeight;
}

std::vector<PictureRect> ImageLayer::Tiles() const {
    const QK_BBox crop = CroppingBounds();
    std::vector<PictureRect> tiles = {PictureRect::Centered({fWidth, fHeight}).Part(crop.fMin.XY(), crop.fMax.XY())};
    // Without unwrapping the loop ends at once. Otherwise eight neighbours follow the picture,
    // which has to stay first: they are derived from it, and Bounds reads it.
    for (int down = -1; fUnwrapped && down <= 1; ++down) {
        for (int across = -1; across <= 1; ++across) {
            if (across != 0 || down != 0)
                tiles.push_back(tiles.front().Neighbor(across, down));
        }
    }
    return tiles;
}

QK_BBox ImageLayer::Bounds(int) {
    const PictureRect picture = Tiles().front();
    return BoxBetween(picture.fFrom, picture.fTo);
}

bool ImageLayer::ImageToLayer(QK_Vector2 pixel, QK_Vector2& out) const {
    if (!fImage.IsValid())
        return false;
    // For 200 by 100 pixels shown at 4 by 2 units, pixel (50, 25) lands at ((0.25 - 0.5) * 4, (0.5
    // - 0.25) * 2) = (-1, 0.5). The y axis flips, as pixels count downwards.
    out.Set((pixel.x / float(fImage.Width()) - 0.5f) * fWidth, (0.5f - pixel.y / float(fImage.Height())) * fHeight);
    return true;
}

QK_Vector2 ImageLayer::LayerToPixel(QK_Vector2 position, const QK_image& image) const {
    // Nothing is clamped: in a picture 4 units and 200 pixels wide, x = 3 gives pixel 250, beyond
    // the edge. Width and height must not be zero.
    return {(position.x / fWidth + 0.5f) * float(image.width), (0.5f - position.y / fHeight) * float(image.height)};
}

bool ImageLayer::LayerToImage(QK_Vector2 position, QK_Vector2& out) const {
    if (!fImage.IsValid())
        return false;
    out = LayerToPixel(position, *fImage.Image());
    return true;
}

void ImageLayer::SetCroppingBounds(const QK_BBox* bounds) {
    fCropped = true;
    fCroppingBounds = *bounds;
    fCroppingBounds.Normalize();
    StoreCropping();
}

void ImageLayer::ClearCroppingBounds() {
    // The old box stays in fCroppingBounds and is still stored, but CroppingBounds ignores it
    // while the flag is off.
    fCropped = false;
    StoreCropping();
}

QK_BBox ImageLayer::CroppingBounds() const {
    return fCropped ? fCroppingBounds : BoxBetween({0, 0}, {1, 1});
}

void ImageLayer::StoreCropping() {
    fMetadata.Set(kCroppedKey, fCropped);
    fMetadata.Set(kCroppingMinKey, fCroppingBounds.fMin);
    fMetadata.Set(kCroppingMaxKey, fCroppingBounds.fMax);
}

void ImageLayer::RestoreCropping() {
    QK_BBox box;
    // A crop counts only when the flag and both corners are found. Either branch stores the
    // outcome, so metadata and fields agree afterwards.
    if (fMetadata.GetBool(kCroppedKey) && fMetadata.Get(kCroppingMinKey, &box.fMin) &&
        fMetadata.Get(kCroppingMaxKey, &box.fMax))
        SetCroppingBounds(&box);
    else
        ClearCroppingBounds();
}

bool ImageLayer::OptimizedForSWF() {
    // A picture under a controlling bone layer qualifies only if it does not bend with all the
    // bones.
    return VexoLayer::OptimizedForSWF() && (!ControllingBoneLayer() || fParentBone != kBoneWarpedImage);
}
