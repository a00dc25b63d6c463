// Seeds of the picture readers, written by ImageMagick and ffmpeg as the tests write theirs, and put together by hand.

#include <stdexcept>

#include "fuzz/seeds/seed_maker.h"
#include "media/image/psd/qk_psd_writer.h"
#include "tests/media/support/hand_made_psd.h"
#include "tests/media/support/image_files.h"

namespace {

using namespace std::string_literals;

/// The tests' outside writers, outside a test.
class Writers : public ImageFileTest {
public:
    using ImageFileTest::fDir;
    using ImageFileTest::WriteWithFfmpeg;
    using ImageFileTest::WriteWithMagick;

private:
    void TestBody() override {}
};

enum Writer { kMagick, kFfmpeg };

struct Variant {
    const char* target;
    const char* name;
    Writer writer;
    const char* options;
    bool withAlpha;
};

// Small pictures, since a fuzzer's speed follows the size of its inputs.
const Variant kVariants[] = {
    {"bmp", "true.bmp", kFfmpeg, "-pix_fmt bgr24", false},
    {"bmp", "alpha.bmp", kFfmpeg, "-pix_fmt bgra", true},
    {"bmp", "indexed.bmp", kMagick, "-alpha off -colors 100 -compress none -define bmp:format=bmp3", false},
    {"bmp", "os2.bmp", kMagick, "-alpha off -colors 100 -define bmp:format=bmp2", false},
    {"bmp", "runs.bmp", kMagick, "-alpha off -colors 100 -compress RLE -define bmp:format=bmp3", false},
    {"bmp", "words.bmp", kFfmpeg, "-pix_fmt rgb565le", false},
    {"gif", "plain.gif", kFfmpeg, "", false},
    {"gif", "interlaced.gif", kMagick, "-interlace GIF", true},
    {"targa", "true.tga", kMagick, "-alpha off", false},
    {"targa", "alpha.tga", kMagick, "", true},
    {"targa", "runs.tga", kFfmpeg, "-vf scale=3:3,scale=16:12:flags=neighbor -pix_fmt bgr24", false},
    {"targa", "words.tga", kFfmpeg, "-pix_fmt rgb555le", false},
    {"targa", "grey.tga", kFfmpeg, "-pix_fmt gray", false},
    {"targa", "indexed.tga", kMagick, "-alpha off -colors 100", false},
    {"png", "true.png", kFfmpeg, "-pix_fmt rgb24", false},
    {"png", "alpha.png", kMagick, "", true},
    {"png", "indexed.png", kMagick, "-alpha off -colors 100", false},
    {"png", "interlaced.png", kMagick, "-interlace PNG", true},
    {"png", "deep.png", kMagick, "-depth 16", true},
    {"png", "grey.png", kFfmpeg, "-pix_fmt gray", false},
    {"jpeg", "plain.jpg", kFfmpeg, "", false},
    {"jpeg", "progressive.jpg", kMagick, "-interlace JPEG", false},
    {"jpeg", "grey.jpg", kMagick, "-colorspace Gray", false},
    {"jpeg", "cmyk.jpg", kMagick, "-colorspace CMYK", false},
    {"psd", "composite.psd", kMagick, "-alpha off -compress RLE", false},
    {"psd", "layers.psd", kMagick, "", true},
};

void Variants(const char* target, const SeedFolder& seeds) {
    Writers writers;
    for (const Variant& variant : kVariants) {
        if (std::string_view(variant.target) != target)
            continue;
        const QK_BaseImage picture = MakeTestPicture(16, 12, variant.withAlpha);
        seeds.AddFile(variant.name, variant.writer == kMagick
                                        ? writers.WriteWithMagick(picture, variant.options, variant.name)
                                        : writers.WriteWithFfmpeg(picture, variant.options, variant.name));
    }
}

void Psd(const SeedFolder& seeds) {
    Variants("psd", seeds);
    const HandMadeLayer red = {{{0, "\0\0\x10\x20"s}}};
    const HandMadeLayer seeThrough = {{{-1, "\0\0\x80\xFF"s}, {1, "\0\0\x10\x20"s}}, {0, 0, 2, 1}, "", "", "cd", true};
    seeds.Add("hand_made.psd", HandMadeFile({red, seeThrough}));
    Writers writers;
    const std::string path = writers.fDir.Path("ours.psd");
    QK_PsdWriter writer;
    writer.Open(path.c_str());
    const QK_BaseImage picture = MakeTestPicture(16, 12, true);
    writer.WriteHeader(picture.Width(), picture.Height());
    writer.WriteLayerInfo("Back", "norm", 255);
    writer.WriteLayerInfo("Top", "mul ", 128);
    for (int layer = 0; layer < 3; ++layer)
        writer.WriteLayer(picture);
    if (!writer.EndLayers(*picture.Image()))
        throw std::runtime_error("cannot write " + path);
    seeds.AddFile("ours.psd", path);
}

const SeedRegistration kSeeds[] = {
    {"bmp", [](const SeedFolder& seeds) { Variants("bmp", seeds); }},
    {"gif", [](const SeedFolder& seeds) { Variants("gif", seeds); }},
    {"targa", [](const SeedFolder& seeds) { Variants("targa", seeds); }},
    {"png", [](const SeedFolder& seeds) { Variants("png", seeds); }},
    {"jpeg", [](const SeedFolder& seeds) { Variants("jpeg", seeds); }},
    {"psd", Psd},
};

}  // namespace
