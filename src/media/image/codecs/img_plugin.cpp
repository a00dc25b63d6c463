/*
 * Constant tables tie each format's names to its reader factory or writers, and BuiltInImgPlugins
 * returns a span over them that stays valid for the whole run. A new format needs an entry here to
 * be found.
 */
#include "media/image/codecs/img_plugin.h"

#include "media/image/codecs/codecs.h"

namespace {

constexpr ImgReadType kJpegReadTypes[] = {
    {"image/jpeg", "jpg", NewJPEGRead},
    {"image/x-bmp", "bmp", NewBMPRead},
    {"image/gif", "gif", NewGIFRead},
    {"image/x-targa", "tga", NewTGARead},
};
constexpr ImgWriteFormat kJpegWriteFormats[] = {
    {"JPEG", "jpg", WriteJPEG, nullptr},
    {"BMP", "bmp", WriteBMP, nullptr},
    {"Targa", "tga", WriteTGA, nullptr},
};

constexpr ImgReadType kPngReadTypes[] = {{"image/png", "png", NewPNGRead}};
// The only format here with a writer for colours composited over black.
constexpr ImgWriteFormat kPngWriteFormats[] = {{"PNG", "png", WritePNG, WritePNGOverBlack}};

// The order gives the write formats their numbers.
constexpr ImgPlugin kPlugins[] = {
    {kJpegReadTypes, kJpegWriteFormats},
    {kPngReadTypes, kPngWriteFormats},
};

}  // namespace

std::span<const ImgPlugin> BuiltInImgPlugins() {
    return kPlugins;
}
