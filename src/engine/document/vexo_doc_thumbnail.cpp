#include <algorithm>

#include "base/io/app_paths.h"
#include "base/io/file_replacement.h"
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

}  // namespace

int VexoDoc::WriteThumbnail(const char* path, QK_BaseImage* image, int, int maxSide, int format, int quality) const {
    if (!image || !image->IsValid())
        return kResultEmptyImage;
    const float aspect = AspectRatio();
    const int width = aspect > 1 ? maxSide : std::max(TruncateToInt(float(maxSide) * aspect), 1);
    const int height = aspect > 1 ? std::max(TruncateToInt(float(maxSide) / aspect), 1) : maxSide;
    QK_BaseImage thumbnail;
    if (const int result = thumbnail.Initialize(width, height, image->PixelBits()); result != kResultOk)
        return result;
    QK_ImageOps::StretchBlit(image->Image(), thumbnail.Image(), 0, 0, width, height, true);
    return QK_ImageIo::SaveImage(path, &thumbnail, format, quality);
}

int VexoDoc::WriteThumbnail(const char* path, int frame, int, int maxSide, int format, int quality) {
    QK_BaseImage thumbnail;
    const int result = RenderSingleFrameToImage(this, frame, &thumbnail, maxSide, false);
    return result == kResultOk ? QK_ImageIo::SaveImage(path, &thumbnail, format, quality) : result;
}

/// Of the picture or, failing that, of the current frame. Empty when neither can be made.
QK_String VexoDoc::EncodedThumbnail(QK_BaseImage* image) {
    const int side =
        VexoGlobals::DocumentThumbnailSize != 0 ? VexoGlobals::DocumentThumbnailSize : kDefaultThumbnailSide;
    const QK_Path file = QK_TempFilename();
    const auto writeFrom = [&](auto source) {
        return WriteThumbnail(file, source, side, side, QK_ImageIo::Format_JPEG, kThumbnailQuality) == kResultOk;
    };
    if (!writeFrom(image) && !writeFrom(fCurFrame))
        return "";
    std::string bytes;
    const bool read = ReadFileContents(file, &bytes);
    file.DeleteFile();
    return read ? QK_String::Base64EncodedStringFromData(bytes.data(), int(bytes.size())) : "";
}
