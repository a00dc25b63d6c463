#include <algorithm>

#include "base/result_codes.h"
#include "engine/document/vexo_doc.h"
#include "engine/render/render_to_image.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_base_image.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_io.h"

namespace {

constexpr int kDefaultThumbnailSide = 512;
constexpr int kThumbnailQuality = 70;

/// `image` scaled into a picture of the document's aspect, whose longer side is `maxSide`.
int ThumbnailOfPicture(const VexoDoc& doc, QK_BaseImage* image, int maxSide, QK_BaseImage* thumbnail) {
    if (!image || !image->IsValid())
        return kResultEmptyImage;
    const float aspect = doc.AspectRatio();
    const int width = aspect > 1 ? maxSide : std::max(TruncateToInt(float(maxSide) * aspect), 1);
    const int height = aspect > 1 ? std::max(TruncateToInt(float(maxSide) / aspect), 1) : maxSide;
    if (const int result = thumbnail->Initialize(width, height, image->PixelBits()); result != kResultOk)
        return result;
    QK_ImageOps::StretchBlit(image->Image(), thumbnail->Image(), 0, 0, width, height, true);
    return kResultOk;
}

}  // namespace

int VexoDoc::WriteThumbnail(const char* path, QK_BaseImage* image, int, int maxSide, int format, int quality) const {
    QK_BaseImage thumbnail;
    const int result = ThumbnailOfPicture(*this, image, maxSide, &thumbnail);
    return result == kResultOk ? QK_ImageIo::SaveImage(path, &thumbnail, format, quality) : result;
}

int VexoDoc::WriteThumbnail(const char* path, int frame, int, int maxSide, int format, int quality) {
    QK_BaseImage thumbnail;
    const int result = RenderSingleFrameToImage(this, frame, &thumbnail, maxSide, false);
    return result == kResultOk ? QK_ImageIo::SaveImage(path, &thumbnail, format, quality) : result;
}

/// Of the picture or, failing that, of the current frame. Empty when neither can be made. The JPEG is made in memory,
/// so that a save that is killed leaves no picture in the temporary folder.
QK_String VexoDoc::EncodedThumbnail(QK_BaseImage* image) {
    const int side =
        VexoGlobals::DocumentThumbnailSize != 0 ? VexoGlobals::DocumentThumbnailSize : kDefaultThumbnailSide;
    std::string bytes;
    const auto encoded = [&](int made, const QK_BaseImage& thumbnail) {
        return made == kResultOk &&
               QK_ImageIo::EncodeImage(&thumbnail, QK_ImageIo::Format_JPEG, kThumbnailQuality, &bytes) == kResultOk;
    };
    QK_BaseImage ofPicture, ofFrame;
    if (!encoded(ThumbnailOfPicture(*this, image, side, &ofPicture), ofPicture) &&
        !encoded(RenderSingleFrameToImage(this, fCurFrame, &ofFrame, side, false), ofFrame))
        return "";
    return QK_String::Base64EncodedStringFromData(bytes.data(), int(bytes.size()));
}
