#include <FreeImage.h>

#include "media/image/codecs/codecs.h"
#include "media/image/library/free_image_decoder.h"
#include "media/image/qk_image_io.h"
#include "tests/media/support/damaged_files.h"
#include "tests/media/support/hand_made_psd.h"
#include "tests/media/support/icc_profiles.h"
#include "tests/media/support/image_files.h"

namespace {

using namespace std::string_literals;

enum Writer { kMagick, kFfmpeg };
enum Reader { kPlugin, kLibrary };
enum Alpha { kOpaque, kWithAlpha };

struct Variant {
    const char* name;
    Writer writer;
    const char* options;
    Alpha alpha;
    Reader reader;
    int tolerance = 0;
};

void PrintTo(const Variant& variant, std::ostream* out) {
    *out << variant.name;
}

const Variant kVariants[] = {
    {"rgba.png", kMagick, "-define png:color-type=6", kWithAlpha, kPlugin},
    {"rgb16.png", kFfmpeg, "-pix_fmt rgb48be", kOpaque, kPlugin, 1},
    {"interlaced.png", kMagick, "-interlace PNG", kWithAlpha, kPlugin},
    {"palette.png", kMagick, "-colors 12 -type PaletteAlpha", kWithAlpha, kPlugin},
    {"mono.png", kMagick, "-monochrome", kOpaque, kPlugin},
    {"grey_alpha.png", kFfmpeg, "-pix_fmt ya8", kWithAlpha, kPlugin},
    {"colour.jpg", kMagick, "-quality 95", kOpaque, kPlugin},
    {"grey.jpeg", kMagick, "-colorspace Gray -interlace JPEG", kOpaque, kPlugin},
    {"colour_ff.jpg", kFfmpeg, "", kOpaque, kPlugin},
    {"true.bmp", kFfmpeg, "-pix_fmt bgr24", kOpaque, kPlugin},
    {"indexed.bmp", kMagick, "-alpha off -colors 100 -compress none -define bmp:format=bmp3", kOpaque, kPlugin},
    {"os2.bmp", kMagick, "-alpha off -colors 100 -define bmp:format=bmp2", kOpaque, kPlugin},
    {"nibbles.bmp", kMagick, "-alpha off -colors 12 -define bmp:format=bmp3", kOpaque, kPlugin},
    {"mono.bmp", kMagick, "-alpha off -type bilevel -define bmp:format=bmp3", kOpaque, kPlugin},
    {"runs.bmp", kMagick, "-alpha off -colors 100 -compress RLE -define bmp:format=bmp3", kOpaque, kLibrary},
    {"words.bmp", kFfmpeg, "-pix_fmt rgb565le", kOpaque, kPlugin, 4},
    // ImageMagick's own kind, with the fifth header.
    {"v5.bmp", kMagick, "-alpha off", kOpaque, kPlugin},
    {"v5_alpha.bmp", kMagick, "", kWithAlpha, kPlugin},
    // Two colours come with the fourth header, and sixteen with the fifth.
    {"v4_mono.bmp", kMagick, "-alpha off -type bilevel", kOpaque, kPlugin},
    {"v5_sixteen.bmp", kMagick, "-alpha off -colors 16 -compress None", kOpaque, kPlugin},
    {"v5_words.bmp", kMagick, "-alpha off -define bmp:subtype=RGB565", kOpaque, kPlugin},
    // ImageMagick widens 4-bit channels by shifting them (0xB becomes 0xB0), we by repeating their bits (0xBB).
    {"v5_nibbles.bmp", kMagick, "-define bmp:subtype=ARGB4444", kWithAlpha, kPlugin, 15},
    {"plain.gif", kFfmpeg, "", kOpaque, kPlugin},
    {"interlaced.gif", kMagick, "-interlace GIF", kWithAlpha, kPlugin},
    {"true.tga", kMagick, "-alpha off", kOpaque, kPlugin},
    {"runs.tga", kFfmpeg, "-vf scale=9:9,scale=61:45:flags=neighbor -pix_fmt bgr24", kOpaque, kPlugin},
    {"words.tga", kFfmpeg, "-pix_fmt rgb555le", kOpaque, kPlugin, 1},
    {"grey.tga", kFfmpeg, "-pix_fmt gray", kOpaque, kPlugin},
    {"indexed.tga", kMagick, "-alpha off -colors 100", kOpaque, kPlugin},
    // Their descriptor says each pixel has 8 bits of alpha, which loaded opaque.
    {"alpha.tga", kMagick, "", kWithAlpha, kPlugin},
    {"alpha_runs.tga", kMagick, "-compress RLE", kWithAlpha, kPlugin},
    {"alpha.tif", kMagick, "-compress LZW", kWithAlpha, kLibrary},
    {"rgba16.tif", kMagick, "-depth 16 -compress zip", kWithAlpha, kLibrary},
    {"rgb16.tif", kMagick, "-alpha off -depth 16", kOpaque, kLibrary},
    {"grey16.tif", kMagick, "-alpha off -colorspace Gray -depth 16", kOpaque, kLibrary, 1},
    {"mono.tif", kMagick, "-alpha off -monochrome -depth 1", kOpaque, kLibrary},
    // Four colours or fewer are written with 2 bits a pixel. The palette's colours have 16 bits, which are cut to 8
    // where the outside reader rounds them.
    {"palette2.tif", kMagick, "-alpha off -colors 4 -type palette", kOpaque, kLibrary, 1},
    {"grey2.tif", kMagick, "-alpha off -colorspace Gray -depth 2", kOpaque, kLibrary},
    // The image library dropped the alpha of grey, mixed up its samples at 16 bits, and showed 16-bit white-is-zero
    // grey as its negative.
    {"grey_alpha.tif", kMagick, "-colorspace Gray -compress LZW", kWithAlpha, kLibrary},
    {"grey16_alpha.tif", kMagick, "-colorspace Gray -depth 16 -compress zip -endian MSB", kWithAlpha, kLibrary, 1},
    {"grey4_alpha.tif", kMagick, "-colorspace Gray -depth 4", kWithAlpha, kLibrary},
    {"grey_premultiplied.tif", kMagick, "-colorspace Gray -define tiff:alpha=associated", kWithAlpha, kLibrary, 1},
    {"white_is_zero16.tif", kMagick, "-alpha off -colorspace Gray -depth 16 -define quantum:polarity=min-is-white",
     kOpaque, kLibrary, 1},
    // The same stored in tiles, which are read apart from rows.
    {"grey16_alpha_tiles.tif", kMagick, "-colorspace Gray -depth 16 -define tiff:tile-geometry=16x16", kWithAlpha,
     kLibrary, 1},
    {"grey4_alpha_tiles.tif", kMagick, "-colorspace Gray -depth 4 -define tiff:tile-geometry=16x16", kWithAlpha,
     kLibrary},
    {"white_is_zero16_tiles.tif", kMagick,
     "-alpha off -colorspace Gray -depth 16 -define quantum:polarity=min-is-white -define tiff:tile-geometry=32x16",
     kOpaque, kLibrary, 1},
    {"floats.tif", kMagick, "-define quantum:format=floating-point -depth 32 -compress zip", kWithAlpha, kLibrary, 1},
    {"composite.psd", kMagick, "-alpha off -compress RLE", kOpaque, kLibrary},
    {"icon.ico", kMagick, "", kWithAlpha, kLibrary},
    {"large.ico", kMagick, "-resize 256x256!", kWithAlpha, kLibrary},  // Stored as PNG.
    {"binary.ppm", kMagick, "", kOpaque, kLibrary},
    {"ascii.ppm", kMagick, "-compress none", kOpaque, kLibrary},
    {"binary.pbm", kMagick, "-monochrome", kOpaque, kLibrary},
    {"sun.ras", kMagick, "-alpha off", kOpaque, kLibrary},
    {"runs.ras", kMagick, "-alpha off -compress RLE", kOpaque, kLibrary},
    {"system.pam", kFfmpeg, "-pix_fmt rgb24", kOpaque, kLibrary},
};

class ImageVariants : public ImageFileTest, public testing::WithParamInterface<Variant> {
protected:
    std::string WriteVariant() {
        const Variant& variant = GetParam();
        const QK_BaseImage picture = MakeTestPicture(61, 45, variant.alpha == kWithAlpha);
        return variant.writer == kMagick ? WriteWithMagick(picture, variant.options, variant.name)
                                         : WriteWithFfmpeg(picture, variant.options, variant.name);
    }
};

TEST_P(ImageVariants, LoadAsAnOutsideReaderSeesThem) {
    const std::string path = WriteVariant();
    EXPECT_LE(LargestPixelDifference(Load(path), ReadWithMagick(path + "[0]")), GetParam().tolerance);

    // Thumbnails have no fallback, which could hide a broken plug-in.
    QK_BaseImage thumbnail;
    EXPECT_EQ(QK_ImageIo::LoadThumbnail(path.c_str(), &thumbnail, 0) == kResultOk, GetParam().reader == kPlugin);
}

TEST_P(ImageVariants, SurviveDamage) {
    for (const std::string& damaged : DamagedCopies(ReadWholeFile(WriteVariant()), 40)) {
        QK_BaseImage image;
        const int result = QK_ImageIo::LoadImage(fDir.Write(GetParam().name, damaged).c_str(), &image);
        EXPECT_TRUE(result == kResultOk ? image.IsValid() : result == kResultUnknownFormat) << result;
    }
}

INSTANTIATE_TEST_SUITE_P(All, ImageVariants, testing::ValuesIn(kVariants), [](const auto& info) {
    std::string name = info.param.name;
    name[name.find('.')] = '_';
    return name;
});

using ImageFormats = ImageFileTest;

TEST_F(ImageFormats, FilesCutShortFail) {
    const QK_BaseImage picture = MakeTestPicture(61, 45, false);
    for (const char* name :
         {"a.png", "a.bmp", "a.gif", "a.tga", "a.tif", "a.psd", "a.dpx", "a.ico", "a.ppm", "a.pgm", "a.pbm", "a.ras"}) {
        const std::string whole = ReadWholeFile(WriteWithMagick(picture, "", name));
        EXPECT_FALSE(Load(fDir.Write(name, whole.substr(0, whole.size() * 9 / 10))).IsValid()) << name;
    }
}

// Damaged files on which the image library's decoder reads and writes memory that is not its own. It decodes in a
// program of its own, so only that goes down.
TEST_F(ImageFormats, FilesThatCrashTheImageLibraryFailCleanly) {
    struct Case {
        const char* name;
        FREE_IMAGE_FORMAT format;
        std::string contents;
    };
    const Case cases[] = {
        // A grey run-length Targa of 16 x 12 whose identifier would run 138 bytes past the end of the file.
        {"a.tga", FIF_TARGA, "\x8A\0\x0B"s + std::string(9, '\0') + "\x10\0\x0C\0\x08"s},
        // Three channels of no depth, their runs cut short after the first row's count.
        {"a.psd", FIF_PSD,
         "8BPS" + BigEndian(1, 2) + std::string(6, '\0') + BigEndian(3, 2) + BigEndian(12, 4) + BigEndian(16, 4) +
             BigEndian(0, 4) + BigEndian(0, 4) + Block(std::string(28, '\0')) + Block(std::string(644, '\0')) +
             BigEndian(1, 2) + BigEndian(19, 2)},
    };
    for (const Case& c : cases) {
        const std::string path = fDir.Write(c.name, c.contents);
        DecoderEnding ending{};
        EXPECT_FALSE(DecodeInFreeImageDecoder(FreeImageDecoder(), path.c_str(), c.format, 10, &ending)) << c.name;
        EXPECT_EQ(ending, DecoderEnding::kNoAnswer) << c.name << ": the decoder did not crash";
        QK_BaseImage image;
        EXPECT_EQ(QK_ImageIo::LoadImage(path.c_str(), &image), kResultUnknownFormat) << c.name;
    }
}

TEST_F(ImageFormats, RunLengthTargaLoadsThroughTheLibraryToo) {
    const std::string path =
        WriteWithFfmpeg(MakeTestPicture(61, 45, false), "-vf scale=9:45,scale=61:45:flags=neighbor", "a.tga");
    QK_BaseImage image;
    ASSERT_EQ(QK_ImageIo::LoadImageWithZelkoSDK(path.c_str(), &image), kResultOk);
    EXPECT_EQ(LargestPixelDifference(image, Load(path)), 0);
}

TEST_F(ImageFormats, TargaRowsAndColumnsFollowTheOriginOfTheirFile) {
    const QK_BaseImage picture = MakeTestPicture(61, 45, false);
    for (const char* origin : {"BottomLeft", "TopLeft", "BottomRight", "TopRight"}) {
        for (const char* options : {"-alpha off -orient ", "-alpha off -compress RLE -orient "}) {
            const std::string path = WriteWithMagick(picture, options + std::string(origin), "a.tga");
            const QK_BaseImage expected = ReadWithMagick(path);
            QK_BaseImage fromLibrary;
            ASSERT_EQ(QK_ImageIo::LoadImageWithZelkoSDK(path.c_str(), &fromLibrary), kResultOk);
            EXPECT_EQ(LargestPixelDifference(Load(path), expected), 0) << options << origin;
            EXPECT_EQ(LargestPixelDifference(fromLibrary, expected), 0) << options << origin;
        }
    }
}

TEST_F(ImageFormats, GifWhoseCodeTableFillsUpLoads) {
    const std::string path = WriteWithMagick(MakeTestPicture(160, 160, false), "-seed 1 +noise Random", "noise.gif");
    QK_BaseImage image;
    ASSERT_EQ(QK_ImageIo::LoadThumbnail(path.c_str(), &image, 0), kResultOk);
    EXPECT_EQ(LargestPixelDifference(image, ReadWithMagick(path)), 0);
}

TEST_F(ImageFormats, GifKeysTransparencyByIndexAndBlacksOutUnknownIndexes) {
    const std::string gif = "GIF89a\4\0\1\0\0\0\0"s + "!\xF9\4\1\0\0\1\0"s +  // Index 1 is transparent.
                            ",\0\0\0\0\4\0\1\0\x80"s +                        // 4 x 1, with a table of its own:
                            "\0\0\1\xFF\0\0"s +                               // the colour of the key, and red.
                            "\x0B\6\x00\x10\x00\xD0\x07\x05"s +               // 12-bit codes: 0, 1, 2000 and 80.
                            "\0;"s;
    const QK_BaseImage image = Load(fDir.Write("a.gif", gif));
    ASSERT_EQ(image.Width(), 4);
    EXPECT_EQ(image.Row32(0)[1], (Pixel32{0, 0, 0, 1}));
    for (const int x : {0, 2, 3})
        EXPECT_EQ(image.Row32(0)[x], (Pixel32{255, 0, 0, 0})) << x;
}

TEST_F(ImageFormats, GifThatClaimsMorePixelsThanItsCodesCouldGiveIsRefused) {
    // 14880 x 35916 pixels, nearly 2 GB of them, from a few codes; the codes of 8 x 8 pixels fit in them.
    const auto gif = [](int width, int height) {
        return "GIF89a\0\0\0\0\0\0\0"s + ",\0\0\0\0"s + char(width & 0xFF) + char(width >> 8) + char(height & 0xFF) +
               char(height >> 8) + "\0\2"s + "\5\x84\x8F\xA9\xCB\x2D\0;"s;
    };
    QK_BaseImage image;
    EXPECT_EQ(QK_ImageIo::LoadThumbnail(fDir.Write("huge.gif", gif(14880, 35916)).c_str(), &image, 0),
              kResultNotOpened);
    ASSERT_EQ(QK_ImageIo::LoadThumbnail(fDir.Write("small.gif", gif(8, 8)).c_str(), &image, 0), kResultOk);
    EXPECT_EQ(image.Width(), 8);
}

// Adobe stores the inks inverted, and YCCK as a luminance and two colour differences with black; other readers
// turn them into RGB with the plain formula when the file has no profile, and through its profile when it has one.
TEST_F(ImageFormats, CmykJpegsLoadAsOtherReadersShowThem) {
    QK_BaseImage picture = MakeTestPicture(61, 45, false);
    picture.Row32(10)[10] = {255, 230, 30, 30};
    for (const char* options :
         {"-colorspace CMYK -quality 100", "-colorspace CMYK -define jpeg:colorspace=5 -quality 100"}) {
        const std::string path = WriteWithMagick(picture, options, "cmyk.jpg");
        const QK_BaseImage image = Load(path);
        EXPECT_LE(LargestPixelDifference(image, ReadWithMagick(path)), 2) << options;
        EXPECT_LE(LargestPixelDifference(image, ReadWithPil(path)), 2) << options;
        ASSERT_TRUE(image.IsValid());
        EXPECT_NEAR(image.Row32(10)[10].r, 230, 3) << options;
        EXPECT_NEAR(image.Row32(10)[10].g, 30, 3) << options;
    }

    const std::string profile = WriteCmykProfile(fDir.Path("press.icc"));
    const std::string srgb = WriteSrgbProfile(fDir.Path("srgb.icc"));
    for (const char* options :
         {"-colorspace CMYK -quality 100 -profile ", "-colorspace CMYK -define jpeg:colorspace=5 -profile "}) {
        const std::string path = WriteWithMagick(picture, options + profile, "profiled.jpg");
        const QK_BaseImage image = Load(path);
        const QK_BaseImage expected = ReadWithMagick(path, "-intent Perceptual -profile " + srgb);
        EXPECT_LE(LargestPixelDifference(image, expected), 2) << options;
        EXPECT_GT(LargestPixelDifference(image, ReadWithMagick(path)), 10) << "the profile counts";
    }
}

// A picture of red, green and blue with a profile shows in sRGB as other readers, and browsers, show it: its colours
// were taken as sRGB, as those of a picture without one are.
TEST_F(ImageFormats, PicturesWithAProfileOfRedGreenAndBlueLoadAsOtherReadersShowThem) {
    const QK_BaseImage picture = MakeTestPicture(61, 45, false);
    const std::string profile = WriteLinearRgbProfile(fDir.Path("linear.icc"));
    const std::string srgb = WriteSrgbProfile(fDir.Path("srgb.icc"));
    for (const char* name : {"profiled.jpg", "profiled.png"}) {
        const std::string path = WriteWithMagick(picture, "-quality 100 -profile " + profile, name);
        const QK_BaseImage image = Load(path);
        ASSERT_TRUE(image.IsValid()) << name;
        EXPECT_LE(LargestPixelDifference(image, ReadWithMagick(path, "-intent Perceptual -profile " + srgb)), 2)
            << name;
        EXPECT_GT(LargestPixelDifference(image, ReadWithMagick(path)), 10) << name << ": the profile counts";
        const std::string plain =
            WriteWithMagick(picture, "-quality 100 -profile " + srgb, std::string("srgb_") + name);
        EXPECT_EQ(LargestPixelDifference(Load(plain), ReadWithMagick(plain)), 0) << name << ": sRGB stays as it is";
    }
}

// ImageMagick writes the fifth header; GIMP writes the fourth, and some programs store the rows from the top down.
// Both are made from ImageMagick's file, which then reads them itself.
TEST_F(ImageFormats, BmpWithTheFourthHeaderOrRowsFromTheTopLoad) {
    const std::string v5 = ReadWholeFile(WriteWithMagick(MakeTestPicture(61, 45, true), "", "v5.bmp"));
    const auto field = [](const std::string& file, size_t at) {
        uint32_t value = 0;
        for (int i = 3; i >= 0; --i)
            value = value << 8 | uint8_t(file[at + i]);
        return value;
    };
    const auto setField = [](std::string& file, size_t at, uint32_t value) {
        for (int i = 0; i < 4; ++i)
            file[at + i] = char(value >> (8 * i));
    };
    ASSERT_EQ(field(v5, 14), 124u);

    std::string v4 = v5;
    v4.erase(14 + 108, 16);  // The rendering intent and the profile.
    setField(v4, 2, field(v5, 2) - 16);
    setField(v4, 10, field(v5, 10) - 16);
    setField(v4, 14, 108);

    std::string topDown = v5;
    const size_t pixels = field(v5, 10);
    const size_t rowSize = 61 * 4;
    for (int y = 0; y < 45; ++y)
        topDown.replace(pixels + y * rowSize, rowSize, v5, pixels + (44 - y) * rowSize, rowSize);
    setField(topDown, 22, static_cast<uint32_t>(-45));

    for (const auto& [name, contents] : {std::pair("v4.bmp", v4), std::pair("top_down.bmp", topDown)}) {
        const std::string path = fDir.Write(name, contents);
        const QK_BaseImage expected = ReadWithMagick(path);
        ASSERT_TRUE(expected.IsValid()) << name;
        EXPECT_EQ(LargestPixelDifference(Load(path), expected), 0) << name;
        QK_BaseImage thumbnail;
        EXPECT_EQ(QK_ImageIo::LoadThumbnail(path.c_str(), &thumbnail, 0), kResultOk) << name;
    }
}

// Our own reader does not make up the rows of a file that ends early: half a file that claims 4000 x 4000 pixels
// would otherwise be decoded whole. One that could not hold the blocks it claims is refused before its rows are set
// aside; one cut short of its own rows when they are read.
TEST_F(ImageFormats, OurJpegReaderRefusesAFileThatEndsEarly) {
    const std::string whole =
        ReadWholeFile(WriteWithMagick(MakeTestPicture(64, 48, false), "-colorspace CMYK -quality 90", "cmyk.jpg"));
    const std::string half = whole.substr(0, whole.size() / 2);
    std::string claims = half;
    const size_t frame = claims.find("\xFF\xC0");
    ASSERT_NE(frame, std::string::npos);
    // The frame header: length, precision, then the height and the width.
    claims.replace(frame + 5, 4, "\x0F\xA0\x0F\xA0");
    struct Case {
        std::string text;
        bool starts;
        bool reads;
    };
    for (const Case& each : {Case{whole, true, true}, Case{half, true, false}, Case{half + "\xFF\xD9", true, false},
                             Case{claims, false, false}, Case{claims + "\xFF\xD9", false, false}}) {
        const std::string path = fDir.Write("read.jpg", each.text);
        const std::unique_ptr<ImgRead> reader = NewJPEGRead();
        ASSERT_TRUE(reader);
        ASSERT_EQ(reader->Start(path.c_str(), 0), each.starts) << each.text.size();
        if (!each.starts)
            continue;
        const QK_BaseImage image(reader->Width(), reader->Height());
        EXPECT_EQ(reader->Finish(*image.Image()), each.reads) << reader->Width();
    }
}

// A file that lacks only its end marker, as some writers and cut downloads leave it, holds every row: our reader and
// the image library's drew none of it, as damaged. One cut a byte into its last block of data still is, and so is a
// progressive one cut between its scans, which would be drawn as a blur.
TEST_F(ImageFormats, AJpegFileWithoutItsEndMarkerIsReadWhole) {
    for (const char* options :
         {"-quality 90", "-interlace JPEG", "-define jpeg:restart-interval=1", "-colorspace CMYK"}) {
        SCOPED_TRACE(options);
        const std::string path = WriteWithMagick(MakeTestPicture(64, 48, false), options, "whole.jpg");
        QK_BaseImage expected;
        QK_BaseImage expectedFromLibrary;
        ASSERT_EQ(QK_ImageIo::LoadImage(path.c_str(), &expected), kResultOk);
        ASSERT_EQ(QK_ImageIo::LoadImageWithZelkoSDK(path.c_str(), &expectedFromLibrary), kResultOk);
        const std::string whole = ReadWholeFile(path);
        ASSERT_EQ(whole.substr(whole.size() - 2), "\xFF\xD9");
        if (const size_t scan = whole.find("\xFF\xDA", whole.find("\xFF\xDA") + 2);
            whole.find("\xFF\xC2") != whole.npos) {
            ASSERT_NE(scan, whole.npos);
            const std::string cutPath = fDir.Write("between.jpg", whole.substr(0, scan));
            QK_BaseImage image;
            EXPECT_NE(QK_ImageIo::LoadImage(cutPath.c_str(), &image), kResultOk);
            EXPECT_NE(QK_ImageIo::LoadImageWithZelkoSDK(cutPath.c_str(), &image), kResultOk);
        }
        for (const size_t cut : {1, 2, 3}) {
            SCOPED_TRACE(cut);
            const std::string cutPath = fDir.Write("cut.jpg", whole.substr(0, whole.size() - cut));
            QK_BaseImage ours;
            QK_BaseImage fromLibrary;
            const int oursRead = QK_ImageIo::LoadImage(cutPath.c_str(), &ours);
            const int libraryRead = QK_ImageIo::LoadImageWithZelkoSDK(cutPath.c_str(), &fromLibrary);
            if (cut == 3) {
                EXPECT_NE(oursRead, kResultOk);
                EXPECT_NE(libraryRead, kResultOk);
                continue;
            }
            ASSERT_EQ(oursRead, kResultOk);
            ASSERT_EQ(libraryRead, kResultOk);
            EXPECT_EQ(LargestPixelDifference(ours, expected), 0);
            EXPECT_EQ(LargestPixelDifference(fromLibrary, expectedFromLibrary), 0);
        }
    }
}

TEST_F(ImageFormats, UnusedFourthByteOfABmpIsNotAlpha) {
    QK_BaseImage picture(4, 4);
    picture.Clear({10, 20, 30, 0});
    const QK_BaseImage image = Load(WriteWithFfmpeg(picture, "-pix_fmt bgra", "a.bmp"));
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.Row32(0)[0], (Pixel32{255, 10, 20, 30}));
}

TEST_F(ImageFormats, SystemDecoderPremultiplies) {
    QK_BaseImage picture(4, 4);
    picture.Clear({200, 100, 50, 128});
    const QK_BaseImage image = Load(WriteWithFfmpeg(picture, "", "a.qoi"));
    ASSERT_TRUE(image.IsValid());
    EXPECT_EQ(image.Row32(3)[3], (Pixel32{128, 100, 50, 25}));
}

TEST_F(ImageFormats, WhatHasNoConversionOrIsNoPictureFails) {
    const QK_BaseImage picture = MakeTestPicture(8, 8, false);
    for (const std::string& path : {WriteWithMagick(picture, "-alpha off -colorspace Gray -depth 32", "grey32.tif"),
                                    WriteWithMagick(picture, "-alpha off -colorspace Gray", "grey.pfm"),
                                    WriteWithFfmpeg(picture, "-c:v png", "movie.mov"), fDir.Write("text.png", "words"),
                                    // An icon header that claims 4095 by 43304 pixels, and nothing after it.
                                    fDir.Write("icon.png", "\0\0\1\0\0\xFF\xDF\xFF\xFF\x80\x89P\0\0\1\0\0\xFF\xFF"s),
                                    fDir.Path("missing.jpg"), fDir.Path()}) {
        QK_BaseImage image;
        EXPECT_EQ(QK_ImageIo::LoadImage(path.c_str(), &image), kResultUnknownFormat) << path;
    }
}

}  // namespace
