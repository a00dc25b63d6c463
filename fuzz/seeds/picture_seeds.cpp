// Seeds of the picture readers, written by ImageMagick and ffmpeg as the tests write theirs, and put together by hand.

#include <stdexcept>

#include "fuzz/seeds/seed_maker.h"
#include "media/image/psd/qk_psd_writer.h"
#include "tests/media/support/hand_made_psd.h"
#include "tests/media/support/icc_profiles.h"
#include "tests/media/support/image_files.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_literals;

/// The tests' outside writers, outside a test.
class Writers : public ImageFileTest {
public:
    using ImageFileTest::fDir;
    using ImageFileTest::WriteWithFfmpeg;
    using ImageFileTest::WriteWithMagick;

private:
    // GoogleTest leaves TestBody pure virtual, so without this empty override Writers could not be
    // made as a local variable. Writers is built directly rather than run as a test, so GoogleTest
    // does not call SetUp or TearDown for it.
    void TestBody() override {}
};

// Variants tests only for kMagick and sends anything else to ffmpeg, so a third writer needs a
// branch there too.
enum Writer { kMagick, kFfmpeg };

// One row of the table below: the picture to make, the program that writes it and the options it
// gets.
struct Variant {
    // Matched against the argument of Variants, which may differ from the registered target:
    // gif_extent takes the rows of gif.
    const char* target;
    // Both the name given to the outside writer and the seed's name. It must be unique within a
    // target's folder, since a second seed of the same name would overwrite the first.
    const char* name;
    Writer writer;
    // Passed on unchanged to the chosen writer, so the syntax is that program's own. Empty adds no
    // options.
    const char* options;
    // Passed to MakeTestPicture, apart from the options: a row may ask for a picture with alpha or
    // have "-alpha off" in its options.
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
    {"psd_composite", "grey.psd", kMagick, "-colorspace Gray -alpha off -compress RLE", false},
    {"psd_composite", "grey_alpha.psd", kMagick, "-colorspace Gray", true},
    {"psd_composite", "grey16_alpha.psd", kMagick, "-colorspace Gray -depth 16", true},
    {"psd_composite", "inks.psd", kMagick, "-colorspace CMYK -alpha off", false},
    {"psd_composite", "inks16_alpha.psd", kMagick, "-colorspace CMYK -depth 16 -compress RLE", true},
    {"tiff", "grey_alpha.tif", kMagick, "-colorspace Gray -compress LZW", true},
    {"tiff", "grey16_alpha_tiles.tif", kMagick, "-colorspace Gray -depth 16 -define tiff:tile-geometry=16x16", true},
    {"tiff", "grey4_alpha.tif", kMagick, "-colorspace Gray -depth 4", true},
    {"tiff", "white_is_zero16.tif", kMagick,
     "-alpha off -colorspace Gray -depth 16 -define quantum:polarity=min-is-white -endian MSB", false},
    {"tiff", "premultiplied.tif", kMagick, "-define tiff:alpha=associated", true},
    {"tiff", "inks_alpha.tif", kMagick, "-colorspace CMYK", true},
    {"tiff", "inks16_tiles.tif", kMagick, "-colorspace CMYK -depth 16 -define tiff:tile-geometry=16x16", false},
    {"tiff", "lab.tif", kMagick, "-colorspace Lab", true},
    {"tiff", "lab16_tiles.tif", kMagick, "-colorspace Lab -depth 16 -define tiff:tile-geometry=16x16", false},
    {"tiff", "floats.tif", kMagick, "-colorspace Gray -define quantum:format=floating-point -depth 32", true},
    {"tiff", "halves.tif", kMagick, "-colorspace Gray -alpha off -define quantum:format=floating-point -depth 16",
     false},
    {"tiff", "doubles.tif", kMagick, "-define quantum:format=floating-point -depth 64", true},
};

// Goes through the whole table and makes the rows of one target. A name that matches no row adds
// nothing and raises no error.
void Variants(const char* target, const SeedFolder& seeds) {
    Writers writers;
    for (const Variant& variant : kVariants) {
        // The string_view makes this a comparison of characters; two plain char pointers would be
        // compared by address.
        if (std::string_view(variant.target) != target)
            continue;
        const QK_BaseImage picture = MakeTestPicture(16, 12, variant.withAlpha);
        // Both writers return a path, and AddFile copies that file while writers, and its folder
        // with it, still exists.
        seeds.AddFile(variant.name, variant.writer == kMagick
                                        ? writers.WriteWithMagick(picture, variant.options, variant.name)
                                        : writers.WriteWithFfmpeg(picture, variant.options, variant.name));
    }
}

// Adds three kinds of seed to one folder: the table's rows, a file put together from hand-made
// layers, and one from the program's own writer.
void Psd(const SeedFolder& seeds) {
    Variants("psd", seeds);
    // The s suffix keeps the zero bytes; as a plain literal the string would end at the first of
    // them.
    const HandMadeLayer red = {{{0, "\0\0\x10\x20"s}}};
    const HandMadeLayer seeThrough = {{{-1, "\0\0\x80\xFF"s}, {1, "\0\0\x10\x20"s}}, {0, 0, 2, 1}, "", "", "cd", true};
    seeds.Add("hand_made.psd", HandMadeFile({red, seeThrough}));
    Writers writers;
    const std::string path = writers.fDir.Path("ours.psd");
    // The writer's calls go in the order of the file: header, layer descriptions, layer pixels,
    // then EndLayers with the whole picture.
    QK_PsdWriter writer;
    writer.Open(path.c_str());
    const QK_BaseImage picture = MakeTestPicture(16, 12, true);
    writer.WriteHeader(picture.Width(), picture.Height());
    writer.WriteLayerInfo("Back", "norm", 255);
    writer.WriteLayerInfo("Top", "mul ", 128);
    for (int layer = 0; layer < 3; ++layer)
        writer.WriteLayer(picture);
    // The result is checked here because AddFile refuses only an empty file, and would take a
    // half-written one as a seed.
    if (!writer.EndLayers(*picture.Image()))
        throw std::runtime_error("cannot write " + path);
    seeds.AddFile("ours.psd", path);
}

/// Grey, inks and a palette with its clear index; inks with a profile of theirs, and a file cut in its rows.
void PsdComposite(const SeedFolder& seeds) {
    Variants("psd_composite", seeds);
    Writers writers;
    const std::string profile = WriteCmykProfile(writers.fDir.Path("inks.icc"));
    const QK_BaseImage picture = MakeTestPicture(16, 12, true);
    // The profile's path becomes part of the options, so the profile must be written before this
    // call.
    const std::string inks = writers.WriteWithMagick(picture, "-colorspace CMYK -profile " + profile, "profiled.psd");
    seeds.AddFile("profiled.psd", inks);
    // The palette holds 256 reds, then 256 greens, then 256 blues, so colour i has its parts at i,
    // 256 + i and 512 + i. Index 2 gets its green at 258.
    std::string palette(3 * 256, '\0');
    palette[1] = '\xff';        // index 1 is red, 2 is green
    palette[256 + 2] = '\xff';  // and 0 black, which is clear
    // The data of this image resource is the two-byte number 0, the index that is to be clear.
    const std::string clearIndex = "8BIM" + BigEndian(1047, 2) + BigEndian(0, 2) + Block(BigEndian(0, 2));
    // After the two-byte compression code, 0 for raw, come 2 rows of 4 indices: clear, red, green,
    // red, then green, clear, red, green.
    const std::string pixels = BigEndian(0, 2) + "\x00\x01\x02\x01\x02\x00\x01\x02"s;
    // The height stands before the width in a PSD header, so this is 2 rows of 4 columns, with one
    // channel of 8 bits. The 8 index bytes above must change with these numbers.
    const std::string header = "8BPS"s + BigEndian(1, 2) + std::string(6, '\0') + BigEndian(1, 2) + BigEndian(2, 4) +
                               BigEndian(4, 4) + BigEndian(8, 2) + BigEndian(2, 2);
    // The order of the sections is fixed by the format: header, palette, image resources, layers,
    // pixels. The layer section is empty, so the picture can come only from the composite at the
    // end.
    const std::string indexed = header + Block(palette) + Block(clearIndex) + Block("") + pixels;
    seeds.Add("indexed.psd", indexed);
    // The composite's rows end a PSD file, so cutting 40 bytes off the end shortens them and
    // leaves the sections before them whole.
    const std::string grey = ReadWholeFile(writers.WriteWithMagick(picture, "-colorspace Gray", "cut.psd"));
    seeds.Add("cut.psd", grey.substr(0, grey.size() - 40));
}

/// Inks with a profile of theirs, and files cut short and cut in their directory.
void Tiff(const SeedFolder& seeds) {
    Variants("tiff", seeds);
    Writers writers;
    const std::string profile = WriteCmykProfile(writers.fDir.Path("inks.icc"));
    const QK_BaseImage picture = MakeTestPicture(16, 12, false);
    seeds.AddFile("profiled.tif",
                  writers.WriteWithMagick(picture, "-colorspace CMYK -profile " + profile, "profiled.tif"));
    // Read into a string once, since both cut files are taken from the same bytes.
    const std::string lab = ReadWholeFile(writers.WriteWithMagick(picture, "-colorspace Lab", "cut.tif"));
    // substr stops at the end of the string, so a file shorter than 200 bytes would be kept whole
    // rather than raise an error.
    seeds.Add("cut_short.tif", lab.substr(0, 200));
    seeds.Add("cut_directory.tif", lab.substr(0, lab.size() - 20));
}

/// A Targa file of 2 x 1 whose extension area says its fourth bytes are alpha multiplied into the colours.
void Targa(const SeedFolder& seeds) {
    Variants("targa", seeds);
    // The header is 3 + 9 + 6 = 18 bytes long, a length that the footer's offset below depends on.
    const std::string header = "\0\0\x02"s + std::string(9, '\0') + "\x02\0\x01\0\x20\x28"s;
    // Two pixels of four bytes, blue first and alpha last. No colour is above its alpha, as
    // multiplied colours require: 80 with alpha 80, then FF with alpha FF.
    const std::string pixels = "\x00\x00\x80\x80\x00\x00\xff\xff"s;
    // The area is 2 + 492 + 1 = 495 bytes long, and its first two bytes, EF 01, give that length
    // with the low byte first.
    const std::string area = "\xef\x01"s + std::string(492, '\0') + "\x04"s;
    // The area's place, after the header and the pixels, and no developer's area.
    const std::string footer = "\x1a\0\0\0"s + std::string(4, '\0') + "TRUEVISION-XFILE.\0"s;
    // The footer's first number, 1A or 26, is the 18 bytes of header plus the 8 of pixels. Change
    // either and the offset must follow, or the area is not found.
    seeds.Add("extension.tga", header + pixels + area + footer);
}

// The constructors of these entries run before main and enter the makers in its list. The lambdas
// capture nothing, so they convert to the plain function pointer that SeedMaker is; they are
// needed because Variants takes a second argument.
const SeedRegistration kSeeds[] = {
    {"bmp", [](const SeedFolder& seeds) { Variants("bmp", seeds); }},
    {"gif", [](const SeedFolder& seeds) { Variants("gif", seeds); }},
    {"gif_extent", [](const SeedFolder& seeds) { Variants("gif", seeds); }},
    {"targa", Targa},
    {"targa_extent", Targa},
    {"png", [](const SeedFolder& seeds) { Variants("png", seeds); }},
    {"jpeg", [](const SeedFolder& seeds) { Variants("jpeg", seeds); }},
    {"jpeg_extent", [](const SeedFolder& seeds) { Variants("jpeg", seeds); }},
    {"psd", Psd},
    {"psd_composite", PsdComposite},
    {"tiff", Tiff},
};

}  // namespace
