#include <sys/resource.h>

#include <algorithm>
#include <csignal>
#include <filesystem>
#include <fstream>
#include <random>
#include <thread>
#include <utility>
#include <vector>

#include "base/text/qk_string.h"
#include "base/util/scope_guard.h"
#include "gfx/image/qk_image_ops.h"
#include "gfx/image/vector_level.h"
#include "media/image/codecs/codecs.h"
#include "media/image/color_key.h"
#include "media/image/psd/qk_psd_writer.h"
#include "media/image/qk_image_io.h"
#include "tests/gfx/support/test_images.h"
#include "tests/media/support/exif_block.h"
#include "tests/media/support/image_files.h"

namespace {

class ImageIo : public ImageFileTest {
protected:
    std::string Save(const QK_BaseImage& image, int format, int quality = 95) {
        const std::string path = fDir.Path(std::string("saved.") + QK_ImageIo::GetWriteFormatExtension(format));
        EXPECT_EQ(QK_ImageIo::SaveImage(path.c_str(), &image, format, quality), kResultOk) << path;
        return path;
    }
};

TEST_F(ImageIo, ListsItsFormatsOnceHoweverOftenItStarts) {
    QK_ImageIo::InitImageLoader();
    EXPECT_EQ(QK_ImageIo::CountWriteFormats(), 4);
    EXPECT_STREQ(QK_ImageIo::GetWriteFormatName(QK_ImageIo::Format_TGA), "Targa");
    EXPECT_STREQ(QK_ImageIo::GetWriteFormatName(4), "");
    EXPECT_EQ(QK_ImageIo::ReadFormatList.Std(), "*.jpg;*.bmp;*.gif;*.tga;*.png;*.jpeg;*.psd;*.tif;*.tiff;*.exr");
    char filter[QK_ImageIo::kFilterCapacity];
    QK_ImageIo::GetWriteFilter(filter);
    EXPECT_STREQ(filter, "JPG|*.jpg|BMP|*.bmp|TGA|*.tga|PNG|*.png||");
    QK_ImageIo::GetReadFilter(filter);
    EXPECT_STREQ(filter, "Image Files|*.jpg;*.bmp;*.gif;*.tga;*.png|All Files (*.*)|*.*||");
    EXPECT_TRUE(QK_ImageIo::CanReadImage("/a/b.GIF"));
    EXPECT_FALSE(QK_ImageIo::CanWriteImage("/a/b.GIF"));
}

TEST_F(ImageIo, AnOutsideReaderSeesWhatWasSaved) {
    const QK_BaseImage picture = MakeTestPicture(61, 45, true);
    const QK_BaseImage opaque = MakeTestPicture(61, 45, false);
    EXPECT_EQ(LargestPixelDifference(ReadWithMagick(Save(picture, QK_ImageIo::Format_PNG)), picture), 0);
    EXPECT_EQ(LargestPixelDifference(ReadWithMagick(Save(picture, QK_ImageIo::Format_TGA)), picture), 0);
    EXPECT_EQ(LargestPixelDifference(ReadWithMagick(Save(picture, QK_ImageIo::Format_BMP)), opaque), 0);
    EXPECT_LE(LargestPixelDifference(ReadWithMagick(Save(picture, QK_ImageIo::Format_JPEG)), opaque), 8);
    EXPECT_GT(LargestPixelDifference(ReadWithMagick(Save(picture, QK_ImageIo::Format_JPEG, 5)), opaque), 20);
    EXPECT_EQ(LargestPixelDifference(Load(fDir.Path("saved.tga")), opaque), 0) << "Targa loads opaque";
    // Noise fills several chunks of pixel data, and meets every case of the row filter.
    const QK_BaseImage noise = RandomImage(301, 200);
    EXPECT_EQ(LargestPixelDifference(ReadWithMagick(Save(noise, QK_ImageIo::Format_PNG)), noise), 0);
}

// Colours composited over black come out straight, as PrepForBlackAlpha makes them, both from the PNG encoder, which
// makes each row so as it goes, and from a format that is given them straight; the image is left straight too.
TEST_F(ImageIo, EncodesColoursOverBlackStraight) {
    QK_BaseImage overBlack = RandomImage(301, 200);  // Noise has every alpha.
    QK_ImageOps::PremultiplyAlpha(overBlack.Image());
    for (const int format : {QK_ImageIo::Format_PNG, QK_ImageIo::Format_TGA}) {
        QK_BaseImage straight, encoded;
        ASSERT_EQ(straight.CopyFrom(overBlack), 0);
        ASSERT_EQ(encoded.CopyFrom(overBlack), 0);
        QK_ImageOps::PrepForBlackAlpha(straight.Image());
        std::string expected, bytes;
        ASSERT_EQ(QK_ImageIo::EncodeImage(&straight, format, 90, &expected), kResultOk);
        ASSERT_EQ(QK_ImageIo::EncodeImageOverBlack(&encoded, format, 90, &bytes), kResultOk);
        EXPECT_TRUE(bytes == expected) << QK_ImageIo::GetWriteFormatName(format);
        // A PNG leaves the image as it was, which lets a writer compare it with the next frame; others make it
        // straight in place.
        const bool keeps = format == QK_ImageIo::Format_PNG;
        EXPECT_EQ(QK_ImageIo::KeepsPixelsOverBlack(format), keeps) << QK_ImageIo::GetWriteFormatName(format);
        EXPECT_EQ(LargestPixelDifference(encoded, keeps ? overBlack : straight), 0)
            << QK_ImageIo::GetWriteFormatName(format);
    }
}

/// A frame as rendering gives them, premultiplied: each row repeats the one above but for a few pixels, of alpha 0,
/// 255 or between (`kind` 0), or every row is one colour, opaque (1) or wholly transparent but for a pixel now and
/// then (2).
QK_BaseImage FrameOfFewChanges(int width, int height, int kind, unsigned seed) {
    QK_BaseImage frame = RandomImage(width, height, seed);
    std::mt19937 random(seed);
    for (int y = 0; y < height; ++y) {
        Pixel32* const row = frame.Row32(y);
        if (kind == 1 || (kind == 2 && y == 0)) {
            std::fill_n(row, width, kind == 1 ? Pixel32{255, 40, 90, 200} : Pixel32{});
        } else if (y > 0) {
            const Pixel32 keep = row[random() % unsigned(width)];
            std::copy_n(frame.Row32(y - 1), width, row);
            for (int changes = int(random() % 3); changes > 0; --changes)
                row[random() % unsigned(width)] = keep;
        }
    }
    QK_ImageOps::PremultiplyAlpha(frame.Image());
    return frame;
}

// A PNG over black is made straight and filtered only where a row changes from the one above; the file holds the
// bytes of the straight image's file, which decode to it: at every width from 1 to 17 pixels (a step of the
// compare is 8) and a few wider, then narrower again (the writer keeps its rows from one picture to the next), for
// rows that change here and there, rows of one colour and transparent rows, at every width of vector.
TEST_F(ImageIo, EncodesAFrameOverBlackByItsChangesFromRowToRow) {
    std::vector<int> widths;
    for (int width = 1; width <= 17; ++width)
        widths.push_back(width);
    widths.insert(widths.end(), {31, 64, 70, 301, 9});
    for (const int width : widths) {
        for (int kind = 0; kind < 3; ++kind) {
            const QK_BaseImage overBlack = FrameOfFewChanges(width, 40, kind, unsigned(width * 3 + kind));
            QK_BaseImage straight;
            ASSERT_EQ(straight.CopyFrom(overBlack), 0);
            QK_ImageOps::PrepForBlackAlpha(straight.Image());
            std::string expected;
            ASSERT_EQ(QK_ImageIo::EncodeImage(&straight, QK_ImageIo::Format_PNG, 90, &expected), kResultOk);
            std::string bytes;
            for (const VectorLevel level : {VectorLevel::kScalar, VectorLevel::kSse2, VectorLevel::kAvx2}) {
                SCOPED_TRACE(testing::Message() << width << " pixels, kind " << kind << ", level " << int(level));
                const ScopedVectorLevel limited(level);
                QK_BaseImage encoded;
                ASSERT_EQ(encoded.CopyFrom(overBlack), 0);
                ASSERT_EQ(QK_ImageIo::EncodeImageOverBlack(&encoded, QK_ImageIo::Format_PNG, 90, &bytes), kResultOk);
                EXPECT_TRUE(bytes == expected);
                EXPECT_EQ(LargestPixelDifference(encoded, overBlack), 0) << "the frame is left as it was";
            }
            const std::string path = fDir.Path("over_black.png");
            std::ofstream(path, std::ios::binary) << bytes;
            EXPECT_EQ(LargestPixelDifference(Load(path), straight), 0) << width << " pixels, kind " << kind;
            if (width == 17 || width == 301) {
                EXPECT_EQ(LargestPixelDifference(ReadWithMagick(path), straight), 0) << width << " pixels";
            }
        }
    }
}

// Encoding into memory gives the bytes that a saved file holds, for files of any size, one after another on one
// thread: small and large ones, Targa files of ten sizes about a quarter of a megabyte, where memory kept for
// encoding is first outgrown, and files larger than all that is kept, and small ones after them.
TEST_F(ImageIo, EncodesTheBytesOfASavedFileWhateverItsSize) {
    std::vector<std::pair<QK_BaseImage, int>> images;
    images.emplace_back(MakeTestPicture(61, 45, true), QK_ImageIo::Format_PNG);
    for (int width = 65526; width <= 65535; ++width)  // The widest a Targa holds.
        images.emplace_back(RandomImage(width, 1, unsigned(width)), QK_ImageIo::Format_TGA);
    images.emplace_back(RandomImage(700, 500), QK_ImageIo::Format_PNG);
    images.emplace_back(RandomImage(600, 400), QK_ImageIo::Format_BMP);
    images.emplace_back(RandomImage(700, 500), QK_ImageIo::Format_JPEG);  // Whose library fails by a long jump.
    images.emplace_back(MakeTestPicture(61, 45, true), QK_ImageIo::Format_PNG);
    for (int times = 0; times < 2; ++times)  // Some ten megabytes.
        images.emplace_back(RandomImage(2000, 1200, unsigned(times)), QK_ImageIo::Format_PNG);
    images.emplace_back(MakeTestPicture(61, 45, true), QK_ImageIo::Format_PNG);
    images.emplace_back(RandomImage(700, 500), QK_ImageIo::Format_PNG);
    std::vector<std::string> encoded(images.size());
    std::thread([&] {  // A fresh thread, which has kept no memory for encoding yet.
        for (size_t i = 0; i < images.size(); ++i)
            ASSERT_EQ(QK_ImageIo::EncodeImage(&images[i].first, images[i].second, 95, &encoded[i]), kResultOk);
    })
        .join();
    for (size_t i = 0; i < images.size(); ++i) {
        SCOPED_TRACE(i);
        EXPECT_TRUE(encoded[i] == ReadWholeFile(Save(images[i].first, images[i].second))) << encoded[i].size();
    }
}

TEST_F(ImageIo, RefusesWhatAFormatCannotHold) {
    const std::string path = fDir.Path("a");
    const QK_BaseImage wide(65536, 1);
    const QK_BaseImage indexed(4, 4, 8);
    for (const int format : {-1, 4, QK_ImageIo::Format_PSD})
        EXPECT_EQ(QK_ImageIo::SaveImage(path.c_str(), &wide, format, 90), kResultUnknownFormat);
    EXPECT_EQ(QK_ImageIo::SaveImage(path.c_str(), &wide, QK_ImageIo::Format_TGA, 90), kResultWriteFailed);
    EXPECT_EQ(QK_ImageIo::SaveImage(path.c_str(), &wide, QK_ImageIo::Format_JPEG, 90), kResultWriteFailed);
    EXPECT_EQ(QK_ImageIo::SaveImage(path.c_str(), &indexed, QK_ImageIo::Format_PNG, 90), kResultWriteFailed);
    EXPECT_TRUE(std::filesystem::is_empty(fDir.Path()));
}

TEST_F(ImageIo, AFullDiskIsReportedAndSparesTheOldFile) {
    const std::string path = fDir.Write("old", "yesterday's work");
    const QK_BaseImage picture = MakeTestPicture(61, 45, true);
    std::vector<int> results;
    bool wroteLayers = false;
    {
        rlimit saved{};
        getrlimit(RLIMIT_FSIZE, &saved);
        const rlimit tiny{100, saved.rlim_max};
        const auto handler = std::signal(SIGXFSZ, SIG_IGN);
        setrlimit(RLIMIT_FSIZE, &tiny);
        const ScopeGuard restore([&] {
            setrlimit(RLIMIT_FSIZE, &saved);
            std::signal(SIGXFSZ, handler);
        });

        for (int format = 0; format < QK_ImageIo::CountWriteFormats(); ++format)
            results.push_back(QK_ImageIo::SaveImage(path.c_str(), &picture, format, 90));
        QK_PsdWriter writer;
        results.push_back(writer.Open(path.c_str()));
        writer.WriteHeader(61, 45);
        wroteLayers = writer.EndLayers(*MakeTestPicture(61, 45, false).Image());
    }
    EXPECT_EQ(results, (std::vector{-7, -7, -7, -7, 0}));
    EXPECT_FALSE(wroteLayers);
    EXPECT_EQ(ReadWholeFile(path), "yesterday's work");
}

TEST_F(ImageIo, ReducesToTheLongestSide) {
    const struct {
        int width, height, maxSide, reducedWidth, reducedHeight;
    } cases[] = {{400, 300, 100, 100, 75}, {10, 3000, 100, 1, 100}, {200, 200, 70, 70, 70}, {40, 30, 40, 40, 30}};
    for (const auto& c : cases) {
        const std::string path = Save(MakeTestPicture(c.width, c.height, false), QK_ImageIo::Format_JPEG);
        const QK_BaseImage image = Load(path, c.maxSide);
        EXPECT_EQ(std::pair(image.Width(), image.Height()), std::pair(c.reducedWidth, c.reducedHeight));
        if (c.reducedWidth > 1) {
            EXPECT_LE(LargestPixelDifference(image, MakeTestPicture(c.reducedWidth, c.reducedHeight, false)), 16);
        }
    }
}

TEST_F(ImageIo, DecodesJpegAtTheSmallestScaleThatIsLargeEnough) {
    const std::string path = Save(MakeTestPicture(400, 300, false), QK_ImageIo::Format_JPEG);
    for (const auto& [maxSide, width] : {std::pair{30, 50}, {100, 100}, {150, 200}, {250, 400}, {0, 400}}) {
        const auto read = NewJPEGRead();
        ASSERT_TRUE(read && read->Start(path.c_str(), maxSide));
        EXPECT_EQ(read->Width(), width);
    }
}

TEST_F(ImageIo, DefringesOnRequestAndSeesThroughAWrongExtension) {
    QK_BaseImage picture(2, 1);
    picture.Row32(0)[0] = {255, 200, 0, 0};
    const std::string path = fDir.Write("really_png.jpg", ReadWholeFile(Save(picture, QK_ImageIo::Format_PNG)));
    ASSERT_TRUE(Load(path).IsValid());
    EXPECT_EQ(Load(path).Row32(0)[1], (Pixel32{0, 0, 0, 0}));
    EXPECT_EQ(Load(path, 0, true).Row32(0)[1], (Pixel32{0, 200, 0, 0}));
}

// A photo stands as its orientation tag says, at a reduced size too, as the outside program turns it; a tag that
// is cut short, of another type or out of range, or a block that points past its end, leaves it as stored.
TEST_F(ImageIo, TurnsAPhotoOnlyByAWholeOrientationTag) {
    const std::string plain = ReadWholeFile(Save(MakeTestPicture(64, 32, false), QK_ImageIo::Format_JPEG));
    const std::string quarter = OrientationTiff(6, "II");
    const std::string turned = fDir.Write("turned.jpg", WithExif(plain, quarter));
    EXPECT_LE(LargestPixelDifference(Load(turned), ReadWithMagick(turned, "-auto-orient")), 1);
    const QK_BaseImage reduced = Load(turned, 16);
    EXPECT_EQ(std::pair(reduced.Width(), reduced.Height()), std::pair(8, 16));

    std::string longValue = OrientationTiff(6, "MM");
    longValue[13] = 4;  // The entry's type.
    std::string manyEntries = quarter;
    manyEntries[8] = manyEntries[9] = '\xFF';  // Its first entry is whole, the rest are past the end.
    const struct {
        const char* what;
        std::string tiff;
        int width;
    } cases[] = {
        {"cut in its entry", quarter.substr(0, 19), 64},
        {"directory past the end", std::string("II\x2A\0\xF0\xFF\0\0", 8), 64},
        {"long value", longValue, 64},
        {"out of range", OrientationTiff(9, "II"), 64},
        {"no byte order", "XX" + quarter.substr(2), 64},
        {"more entries than it holds", manyEntries, 32},
    };
    for (const auto& c : cases) {
        SCOPED_TRACE(c.what);
        EXPECT_EQ(Load(fDir.Write("tagged.jpg", WithExif(plain, c.tiff, true))).Width(), c.width);
    }
}

TEST(ColorKey, FlattensToTheCommonestGreys) {
    std::vector<uint8_t> bitmap = {200, 200, 200, 100, 100, 150, 149, 253, 253, 253, 253};
    uint8_t levels[2];
    findTopColors(bitmap, levels);
    flattenToTopColors(bitmap, levels);
    EXPECT_EQ(bitmap, (std::vector<uint8_t>{200, 200, 200, 100, 100, 200, 100, 255, 255, 255, 255}));
}

}  // namespace
