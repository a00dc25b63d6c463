#include <dlfcn.h>
#include <sys/mman.h>
#include <filesystem>

#include <array>
#include <cctype>
#include <latch>
#include <set>
#include <thread>

#include "base/io/qk_file_lister.h"
#include "base/message/qk_message.h"
#include "base/util/no_huge_pages.h"
#include "base/util/page_memory.h"
#include "base/util/sanitizers.h"
#include "base/util/scope_guard.h"
#include "gfx/image/yuv420_image.h"
#include "media/audio/qk_audio_extractor.h"
#include "media/movie/movie_errors.h"
#include "media/movie/qt_writer.h"
#include "media/movie/quicktime_settings.h"
#include "tests/base/support/file_size_limit.h"
#include "tests/base/support/mapping_flags.h"
#include "tests/gfx/support/test_images.h"
#include "tests/media/movie/movie_test.h"
#include "tests/media/support/decoded_frame.h"

namespace {

struct Format {
    const char* name;  ///< Of a preset, or of a codec of "QuickTime Movie".
    const char* video;
    const char* sound;
};

void PrintTo(const Format& format, std::ostream* stream) {
    *stream << format.name;
}

constexpr Format kFormats[] = {
    {"Animation", "qtrle", "pcm_s16le"},
    {"H.264", "h264", "pcm_s16le"},
    {"JPEG", "mjpeg", "pcm_s16le"},
    {"MPEG-4", "mpeg4", "pcm_s16le"},
    {"PNG", "png", "pcm_s16le"},
    {"Apple M4V (H.264-AAC)", "h264", "aac"},
    {"Apple M4V (JPEG-AAC)", "mjpeg", "aac"},
    {"MP4 (H.264-AAC)", "h264", "aac"},
    {"MP4 (JPEG-AAC)", "mjpeg", "aac"},
    {"MP4 (H.264-MP3)", "h264", "mp3"},
    {"QuickTime (H.264-AAC)", "h264", "aac"},
    {"QuickTime (H.264-PCM)", "h264", "pcm_s16le"},
    {"QuickTime (JPEG-AAC)", "mjpeg", "aac"},
    {"QuickTime (ProRes 422-AAC)", "prores", "aac"},
    {"QuickTime (ProRes 4444-AAC)", "prores", "aac"},
    {"QuickTime (ProRes 4444-ALAC)", "prores", "alac"},
    {"QuickTime (PNG-AAC)", "png", "aac"},
    {"iPhone Movie (480x320)", "h264", "aac"},
    {"iPhone 4 Movie (960x640)", "h264", "aac"},
    {"iPhone 5 Movie (1136x640)", "h264", "aac"},
    {"iPad Movie (1024x768)", "h264", "aac"},
    {"iPad HD Movie (1280x1024)", "h264", "aac"},
    {"AVI Movie (DV) (720x480)", "dvvideo", "pcm_s16le"},
    {"AVI Movie (Uncompressed)", "rawvideo", "pcm_s16le"},
    {"WMV Movie (Medium Quality)", "wmv2", "wmav2"},
    {"WMV Movie (High Quality)", "wmv2", "wmav2"},
};

class EveryMovieFormat : public MovieTest, public testing::WithParamInterface<Format> {
protected:
    /// The format's text for `QK_MovieWriter::Open`, with the writer set to it, and the file's extension.
    std::pair<QK_String, QK_String> ChooseFormat(QK_MovieWriter& writer) const {
        const Format& format = GetParam();
        for (const QuickTimeCodec& codec : QuickTimeCodecs()) {
            if (QK_String(codec.name) == format.name) {
                writer.fCodec = codec.type;
                return {kQuickTime, "mov"};
            }
        }
        return {QK_String("Preset|") + format.name, QK_GetPresetExtension(format.name)};
    }
    /// The widest and highest frame that the format's encoder and container take.
    FrameSideLimits SideLimits() const {
        for (const QuickTimeCodec& codec : QuickTimeCodecs()) {
            if (QK_String(codec.name) == GetParam().name)
                return QTWriter::SideLimitsOf(codec);
        }
        return QK_GetPresetSideLimits(GetParam().name);
    }
};
using MovieWriter = MovieTest;

}  // namespace

TEST_P(EveryMovieFormat, KeepsFramesOfOddSizeAndTheirSound) {
    const Format& format = GetParam();
    const auto [text, extension] = ChooseFormat(fWriter);
    const std::string path = fDir.Path("a: b." + extension.Std());
    fWriter.SetSoundtrack(Tone(2).c_str());
    fWriter.fEncoderThreads = 3;  // Threads that hold frames of their own must give every one back, in order.
    ASSERT_TRUE(WriteNumberedMovie(fWriter, path, text, 161, 91, 48)) << ErrorCode(fWriter.GetError());

    EXPECT_EQ(Probe(path, "v", "codec_name,nb_read_frames").Std(), std::string(format.video) + ",48");
    EXPECT_STREQ(Probe(path, "a", "codec_name"), format.sound);
    // A Windows Media file gives the length of the whole file, whose sound ends on a block of silence (46 ms) that
    // finishes the last one.
    EXPECT_NEAR(Probe(path, "v", "duration").AsFloat(), 2, extension == "wmv" ? 0.15 : 0.002);
    const QK_AudioExtractor sound(path.c_str());
    EXPECT_NEAR(sound.Duration(), 2, 0.1);
    EXPECT_NEAR(sound.GetMaxAmplitude(1.5f, 0.3f), 0.125, 0.015);
    // Decoded, all of the sound is there: an encoder may round it up to a whole block, but must not cut its end.
    const std::string samples = ReadWholeFile(Ffmpeg("-map 0:a -ac 1 -ar 44100 -f s16le", "sound.raw", path));
    EXPECT_GE(samples.size() / sizeof(int16_t), 2 * 44100u);

    // The reader goes by the extension, and "wmv" is not among those of movies.
    const std::string readable = fDir.Path("readable.mov");
    std::rename(path.c_str(), readable.c_str());
    ExpectNumberedFrames(readable, 48, MovieBackEnds::PluginsOnly);
}

// An encoder refuses frames with a side beyond a limit of its own only once it is opened, which said no more than that
// the movie could not be made: the writer says why, before it makes the file. Within the limit the movie is made.
TEST_P(EveryMovieFormat, RefusesFramesTooLargeForItsEncoderSayingSo) {
    // The presets that scale every frame to a size of their own take any size, but meet the scaler's limits at such
    // proportions first.
    if (unsigned width = 0, height = 0; QK_GetPresetResolution(GetParam().name, &width, &height))
        return;
    const FrameSideLimits limits = SideLimits();
    // Beyond 65,535 pixels a side AVI and QuickTime files cannot say the size; Windows Media files can.
    std::vector<std::pair<int, int>> sizes = {{16385, 16}, {16, 16385}, {65501, 16}, {65536, 16}};
    // An odd side that shares its colours across pixels is stored one larger, which the container may then refuse:
    // the limits allow for that, and the frames at them are made.
    if (limits.width > 0)
        sizes.insert(sizes.end(),
                     {{limits.width, 16}, {16, limits.height}, {limits.width + 1, 16}, {16, limits.height + 1}});
    char takes[80];
    DescribeFrameSideLimits(limits, takes, sizeof takes);
    for (const auto& [width, height] : sizes) {
        QK_MovieWriter writer;
        const auto [text, extension] = ChooseFormat(writer);
        const std::string path = fDir.Path("wide." + extension.Std());
        const bool fits = limits.width == 0 || (width <= limits.width && height <= limits.height);
        EXPECT_EQ(WriteNumberedMovie(writer, path, text, width, height, 1), fits)
            << width << " x " << height << ": " << ErrorCode(writer.GetError());
        if (fits) {
            EXPECT_STREQ(Probe(path, "v", "nb_read_frames"), "1") << width << " x " << height;
        } else {
            ASSERT_NE(writer.GetError(), nullptr);
            EXPECT_EQ(writer.GetError()->fCode, kErrorFramesTooLarge.code);
            EXPECT_THAT(writer.GetError()->fReason.Std(),
                        testing::HasSubstr(std::to_string(width) + " x " + std::to_string(height) + " pixels"));
            EXPECT_THAT(writer.GetError()->fReason.Std(), testing::HasSubstr(takes));
            EXPECT_FALSE(std::filesystem::exists(path)) << width << " x " << height;
        }
        std::filesystem::remove(path);
    }
}

INSTANTIATE_TEST_SUITE_P(, EveryMovieFormat, testing::ValuesIn(kFormats));

// An MPEG-4 movie of "QuickTime Movie" keeps a frame's odd width and height, which it can store, as a JPEG movie does,
// and the colours of the last column and row are the frame's own; it stored them one larger, repeated.
TEST_F(MovieWriter, AnMpeg4MovieKeepsOddSidesAndTheColoursOfItsLastColumnAndRow) {
    const auto codec = std::ranges::find_if(
        QuickTimeCodecs(), [](const QuickTimeCodec& each) { return std::string_view(each.encoder) == "mpeg4"; });
    ASSERT_NE(codec, QuickTimeCodecs().end());
    fWriter.fCodec = codec->type;
    fWriter.fDepth = 24;
    constexpr int kWidth = 161;
    constexpr int kHeight = 91;
    constexpr Pixel32 kRed{255, 255, 0, 0};
    constexpr Pixel32 kBlue{255, 0, 0, 255};
    constexpr Pixel32 kGreen{255, 0, 255, 0};
    QK_BaseImage frame(kWidth, kHeight);
    for (int y = 0; y < kHeight; ++y) {
        for (int x = 0; x < kWidth; ++x)
            frame.Row32(y)[x] = x == kWidth - 1 ? kBlue : y == kHeight - 1 ? kGreen : kRed;
    }
    const std::string path = fDir.Path("odd.mov");
    ASSERT_TRUE(fWriter.Open(path.c_str(), 24, 2, &frame, kQuickTime)) << ErrorCode(fWriter.GetError());
    ASSERT_TRUE(fWriter.AddFrame(frame.Image()) && fWriter.AddFrame(frame.Image()));
    ASSERT_TRUE(fWriter.AddSoundtrack() && fWriter.Close());

    EXPECT_EQ(Probe(path, "v", "codec_name,width,height").Std(), "mpeg4,161,91");
    const QK_BaseImage decoded = DecodedFrame(path, 0, fDir.Path("decoded.png"));
    ASSERT_TRUE(decoded.IsValid());
    // Each stands out in its own colour; a reader's colours blend over a pixel or two from an edge.
    const auto strongest = [&](int x, int y) {
        const Pixel32 pixel = decoded.Row32(y)[x];
        return pixel.r > 160 && pixel.g < 96 && pixel.b < 96   ? 'r'
               : pixel.g > 160 && pixel.r < 96 && pixel.b < 96 ? 'g'
               : pixel.b > 160 && pixel.r < 96 && pixel.g < 96 ? 'b'
                                                               : '?';
    };
    EXPECT_EQ(strongest(kWidth - 4, kHeight / 2), 'r');
    EXPECT_EQ(strongest(kWidth - 1, kHeight / 2), 'b');
    EXPECT_EQ(strongest(kWidth / 2, kHeight - 4), 'r');
    EXPECT_EQ(strongest(kWidth / 2, kHeight - 1), 'g');
    EXPECT_EQ(strongest(kWidth - 1, kHeight - 1), 'b');
}

TEST_F(MovieWriter, ListsItsFormats) {
    QK_StringList names;
    ASSERT_TRUE(QK_GetWritablePresetNames(&names));
    EXPECT_EQ(names.Count() + QuickTimeCodecs().size(), std::size(kFormats));
    EXPECT_TRUE(QK_GetWritableMovieNames(&names) && QK_GetWritableMovieNames(&names));
    EXPECT_EQ(std::ranges::count(names, QK_String("QuickTime Movie")), 1);

    unsigned width = 1;
    unsigned height = 1;
    EXPECT_FALSE(QK_GetPresetResolution("MP4 (H.264-AAC)", &width, &height));
    EXPECT_EQ(width + height, 0u);
    EXPECT_TRUE(QK_GetPresetResolution("iPhone 5 Movie (1136x640)", &width, &height));
    EXPECT_EQ(std::pair(width, height), std::pair(1136u, 640u));
    EXPECT_STREQ(QK_GetPresetExtension("mp4 (h.264-aac)"), "");
}

TEST_F(MovieWriter, Mp4IsWhatBrowsersPlay) {
    const std::string path = fDir.Path("web.mp4");
    ASSERT_TRUE(WriteNumberedMovie(fWriter, path, "Preset!MP4 (H.264-AAC)", 161, 91, 3, 29.97f));
    EXPECT_STREQ(Probe(path, "v", "profile,width,height,pix_fmt,avg_frame_rate"), "High,162,92,yuv420p,2997/100");
    const std::string contents = ReadWholeFile(path);
    EXPECT_LT(contents.find("moov"), contents.find("mdat"));
}

// Where the encoder stores frames as `Yuv420Image` holds them, a render worker converts them, and the movie shows what
// it shows when it converts them itself; elsewhere the frames must come whole.
TEST_F(MovieWriter, TakesFramesConvertedAlreadyWhereItStoresThemSo) {
    const struct {
        const char* format;
        bool takesConverted;
    } cases[] = {{kMp4, true},
                 {"Preset|QuickTime (H.264-PCM)", true},
                 {"Preset|MP4 (JPEG-AAC)", false},  // Full range.
                 {"Preset|QuickTime (ProRes 422-AAC)", false},
                 {"Preset|iPhone Movie (480x320)", false},  // Scaled.
                 {kQuickTime, false}};
    const QK_BaseImage picture = MakeNumberedFrame(161, 91, 77);
    Yuv420Image converted;
    ASSERT_TRUE(converted.Initialize(161, 91));
    ASSERT_TRUE(ConvertToYuv420(*picture.Image(), converted));
    for (const auto& c : cases) {
        for (const bool convertedAlready : {false, true}) {
            if (convertedAlready && !c.takesConverted)
                continue;
            QK_MovieWriter writer;
            const std::string path = fDir.Path(convertedAlready ? "converted.mov" : "whole.mov");
            EXPECT_FALSE(writer.TakesYuv420Frames()) << "not before it opens";
            ASSERT_TRUE(writer.Open(path.c_str(), 24, 3, &picture, c.format)) << c.format;
            EXPECT_EQ(writer.TakesYuv420Frames(), c.takesConverted) << c.format;
            // As a worker does: the writer takes the planes, and leaves others to convert the next frame into.
            for (int frame = 0; frame < 3; ++frame) {
                ASSERT_TRUE(convertedAlready
                                ? ConvertToYuv420(*picture.Image(), converted) && writer.AddFrame(converted)
                                : writer.AddFrame(picture.Image()));
            }
            ASSERT_TRUE(writer.Close());
        }
        if (!c.takesConverted)
            continue;
        const QK_BaseImage whole = DecodedFrame(fDir.Path("whole.mov"), 1, fDir.Path("decoded.png"));
        const QK_BaseImage fromConverted = DecodedFrame(fDir.Path("converted.mov"), 1, fDir.Path("decoded.png"));
        EXPECT_EQ(FrameNumber(fromConverted), 77);
        // Without the doubled edges, as close to the picture as the movie of whole frames.
        const QK_image shown = fromConverted.Image()->View(picture.Image()->Bounds());
        const QK_image shownWhole = whole.Image()->View(picture.Image()->Bounds());
        EXPECT_GT(Psnr(&shown, picture.Image()), Psnr(&shownWhole, picture.Image()) - 0.5) << c.format;
        EXPECT_GT(Psnr(&shown, picture.Image()), 30) << c.format;
        EXPECT_GT(Psnr(fromConverted, whole), 45) << c.format;
    }
    QK_MovieWriter writer;
    ASSERT_TRUE(writer.Open(fDir.Path("other.mp4").c_str(), 24, 3, &picture, kMp4));
    Yuv420Image otherSize;
    ASSERT_TRUE(otherSize.Initialize(160, 91));
    EXPECT_FALSE(writer.AddFrame(otherSize));
}

// The encoder takes converted frames' planes as they are, and the caller converts the next frame into the planes it
// gets back, at once, while the encoder may still be at work on frames before: each frame is shown as it was added.
TEST_F(MovieWriter, ConvertedFramesAreHandedOverWithNoCopy) {
    constexpr int kFrames = 12;
    const std::string path = fDir.Path("handed.mp4");
    const QK_BaseImage first = MakeNumberedFrame(96, 64, 0);
    QK_MovieWriter writer;
    ASSERT_TRUE(writer.Open(path.c_str(), 24, kFrames, &first, kMp4));
    ASSERT_TRUE(writer.TakesYuv420Frames());
    Yuv420Image converted;
    ASSERT_TRUE(converted.Initialize(96, 64));
    std::set<const uint8_t*> planes;
    for (int number = 0; number < kFrames; ++number) {
        ASSERT_TRUE(ConvertToYuv420(*MakeNumberedFrame(96, 64, number).Image(), converted));
        const uint8_t* handed = converted.PlaneBits(Yuv420Image::kLuma);
        planes.insert(handed);
        ASSERT_TRUE(writer.AddFrame(converted)) << number;
        EXPECT_NE(converted.PlaneBits(Yuv420Image::kLuma), handed) << "taken, not copied";
        EXPECT_EQ(converted.Width(), 96);
        EXPECT_EQ(converted.Height(), 64);
    }
    // The same few planes go round.
    EXPECT_LE(planes.size(), 3u);
    ASSERT_TRUE(writer.Close());
    ExpectNumberedFrames(path, kFrames, MovieBackEnds::PluginsOnly);
}

// Huge pages would make the encoder's frames cost more memory, and the encoder no faster: what a library that the
// program loads asks them for, through the program's own call, gets ordinary pages while an encoder is open, and the
// workers' frames keep theirs, also where the kernel gives huge pages unasked. Two movies may be written at once, and
// a library is answered as before when the last is done.
TEST_F(MovieWriter, TheEncoderKeepsToOrdinaryPagesWhileItIsOpen) {
#if !defined(__linux__)
    GTEST_SKIP() << "only Linux has huge pages for a mapping";
#endif
    // Where the kernel gives them unasked and cannot be told to give them only where asked, the whole process goes
    // without them while an encoder is open, its frames too.
    if (ScopedNoHugePages::InForce() || !HugePagesWhereAskedWhileEncoding())
        GTEST_SKIP() << "this process may not have huge pages, or loses them whole while an encoder is open";
    // As FFmpeg's libraries reach it.
    using Advise = int (*)(void*, size_t, int);
    const auto advise = reinterpret_cast<Advise>(dlsym(RTLD_DEFAULT, "madvise"));
    ASSERT_NE(advise, nullptr);
    constexpr size_t kBytes = size_t{4} << 20;
    const auto libraryAsks = [&] {
        void* const block = mmap(nullptr, kBytes, PROT_READ | PROT_WRITE, MAP_PRIVATE | MAP_ANONYMOUS, -1, 0);
        EXPECT_NE(block, MAP_FAILED);
        EXPECT_EQ(advise(block, kBytes, MADV_HUGEPAGE), 0);
        const bool granted = MappingFlags(block).find(" hg") != std::string::npos;
        munmap(block, kBytes);
        return granted;
    };
    ASSERT_TRUE(libraryAsks());
    const QK_BaseImage picture = MakeNumberedFrame(64, 48, 1);
    QK_MovieWriter first, second;
    ASSERT_TRUE(first.Open(fDir.Path("first.mp4").c_str(), 24, 1, &picture, kMp4));
    ASSERT_TRUE(second.Open(fDir.Path("second.mp4").c_str(), 24, 1, &picture, kMp4));
    EXPECT_FALSE(libraryAsks());
#if !PANELVIA_ADDRESS_SANITIZER  // which takes every block from the heap
    {
        // As a worker's frame is mapped.
        const PageMemory frame(size_t{6} << 20);
        EXPECT_TRUE(frame.Bytes() && MappingFlags(frame.Bytes()).find(" hg") != std::string::npos);
    }
#endif
    ASSERT_TRUE(first.AddFrame(picture.Image()) && first.Close());
    EXPECT_FALSE(libraryAsks()) << "while the second is open";
    ASSERT_TRUE(second.AddFrame(picture.Image()) && second.Close());
    EXPECT_TRUE(libraryAsks());
    EXPECT_FALSE(ScopedNoHugePages::InForce());
}

// Two movies written at once, each from a thread of its own: their encoders open and close at the same moments, and
// either may end first.
TEST_F(MovieWriter, EncodersOnSeveralThreadsOpenAndCloseInEitherOrder) {
    const bool before = ScopedNoHugePages::Refusing();
    const QK_BaseImage picture = MakeNumberedFrame(64, 48, 1);
    for (const bool firstEndsFirst : {true, false}) {
        SCOPED_TRACE(firstEndsFirst ? "the first ends first" : "the second ends first");
        std::latch opened(2);
        std::latch firstClosed(1);
        std::array<bool, 2> written{};
        std::array<bool, 2> keptWhileOtherOpen{};
        const auto write = [&](int index) {
            QK_MovieWriter writer;
            const std::string path = fDir.Path(index == 0 ? "first.mp4" : "second.mp4");
            const bool endsFirst = (index == 0) == firstEndsFirst;
            const bool open = writer.Open(path.c_str(), 24, 1, &picture, kMp4);
            opened.arrive_and_wait();
            if (!open) {
                if (endsFirst)
                    firstClosed.count_down();
                return;
            }
            bool added = true;
            for (int frame = 0; frame < 3; ++frame)
                added = writer.AddFrame(MakeNumberedFrame(64, 48, frame).Image()) && added;
            if (!endsFirst)
                firstClosed.wait();
            written[index] = added && writer.Close();
            if (endsFirst) {
                keptWhileOtherOpen[index] = ScopedNoHugePages::Refusing();
                firstClosed.count_down();
            }
        };
        {
            std::jthread first(write, 0);
            std::jthread second(write, 1);
        }
        EXPECT_TRUE(written[0] && written[1]);
#if defined(__linux__)
        EXPECT_TRUE(keptWhileOtherOpen[firstEndsFirst ? 0 : 1]) << "while the other is open";
#endif
        EXPECT_EQ(ScopedNoHugePages::Refusing(), before);
        for (const char* name : {"first.mp4", "second.mp4"})
            EXPECT_STREQ(Probe(fDir.Path(name), "v", "nb_read_frames"), "3") << name;
    }
}

TEST_F(MovieWriter, SoundIsNeitherCutNorShiftedWhenAFrameIsNoWholeNumberOfSamples) {
    const std::string tone = Tone(2);
    const std::string path = fDir.Path("movie.mov");
    fWriter.SetSoundtrack(tone.c_str());
    ASSERT_TRUE(WriteNumberedMovie(fWriter, path, "Preset|QuickTime (H.264-PCM)", 32, 32, 48));
    EXPECT_TRUE(ReadWholeFile(Ffmpeg("-f s16le", "written", path)) == ReadWholeFile(Ffmpeg("-f s16le", "given", tone)));
}

TEST_F(MovieWriter, StoresStraightAlphaOnlyWhereThePreferencesAskForIt) {
    QK_Message preferences;
    const ScopedValue host(TheQuickTimeHost().preferences, [&] { return &preferences; });
    QK_BaseImage frame(8, 8);
    frame.Clear({100, 50, 0, 128});
    const std::string path = fDir.Path("movie.mov");

    const auto storedPixel = [&](const char* format, bool premultiplied) {
        EXPECT_TRUE(fWriter.Open(path.c_str(), 24, 1, &frame, format));
        EXPECT_EQ(fWriter.WillConvertToPremultipliedAlpha(), premultiplied);
        EXPECT_TRUE(fWriter.AddFrame(frame) && fWriter.Close());
        const std::string pixels = ReadWholeFile(Ffmpeg("-f rawvideo -pix_fmt argb", "pixels", path));
        const QK_BaseImage read(8, 8);
        EXPECT_TRUE(fReader.Open(path.c_str()) && fReader.ReadFrame(0, read));
        EXPECT_EQ(read.Bits()[0], static_cast<uint8_t>(pixels[0]));
        return std::vector<uint8_t>(pixels.begin(), pixels.begin() + 4);
    };
    using testing::ElementsAre;
    for (const int32_t codec : {FourCharCode("png "), FourCharCode("rle ")}) {
        QuickTimeSettings{codec, 7, 32}.WritePrefs(&preferences);
        EXPECT_THAT(storedPixel("mov", true), ElementsAre(128, 199, testing::AnyOf(99, 100), 0));
        QuickTimeSettings{codec, 7, 24}.WritePrefs(&preferences);
        EXPECT_THAT(storedPixel("mov", false), ElementsAre(255, 100, 50, 0));
    }
    EXPECT_THAT(storedPixel("Preset|QuickTime (PNG-AAC)", false), ElementsAre(255, 100, 50, 0));

    QuickTimeSettings{FourCharCode("avc1"), 7, 32}.WritePrefs(&preferences);
    EXPECT_EQ(preferences.GetInt("qtDepth"), 24);
    EXPECT_EQ(preferences.GetInt("qtQuality"), 4);
}

TEST_F(MovieWriter, TheAviFormatIsWrittenAsItsPreset) {
    for (const char* format : {"Movie|AVI Movie", "avi"}) {
        const std::string path = fDir.Path("old.avi");
        fWriter.SetSoundtrack(Tone(1).c_str());
        ASSERT_TRUE(WriteNumberedMovie(fWriter, path, format, 644, 90, 24)) << ErrorCode(fWriter.GetError());
        EXPECT_STREQ(Probe(path, "v", "codec_name,width,nb_read_frames"), "rawvideo,644,24") << format;
        EXPECT_STREQ(Probe(path, "a", "codec_name"), "pcm_s16le") << format;
        const std::string readable = fDir.Path("readable.mov");
        std::rename(path.c_str(), readable.c_str());
        ExpectNumberedFrames(readable, 24, MovieBackEnds::PluginsOnly);
    }
}

TEST_F(MovieWriter, SaysWhyItCannotOpen) {
    const QK_BaseImage image(16, 16);
    const std::string good = fDir.Path("movie.mov");
    const std::string unreachable = fDir.Path("missing/movie.mov");
    const struct {
        std::string path;
        float fps;
        int frames;
        const QK_BaseImage* image;
        const char* format;
        std::string sound;
        int code;
    } cases[] = {
        {"", 24, 1, &image, kQuickTime, "", 6301},
        {unreachable, 24, 1, &image, kQuickTime, "", 6303},
        {unreachable, 24, 1, &image, kMp4, "", 6601},
        {"", 24, 1, &image, kMp4, "", 6602},
        {good, 0, 1, &image, kMp4, "", 6603},
        {good, 24, 0, &image, kMp4, "", 6604},
        {good, 24, 1, nullptr, kMp4, "", 6605},
        {good, 24, 1, &image, kMp4, fDir.Write("noise.wav", "noise"), 6608},
        {good, 24, 1, &image, "Preset|Unknown", "", 6613},
        {good, 12, 1, &image, kMp4, Ffmpeg("-f lavfi -i sine=2:r=8:d=2", "slow.wav"), 0},
    };
    for (const auto& test : cases) {
        fWriter.SetSoundtrack(test.sound.c_str());
        EXPECT_FALSE(fWriter.Open(test.path.c_str(), test.fps, test.frames, test.image, test.format)) << test.code;
        EXPECT_EQ(ErrorCode(fWriter.GetError()), test.code);
        EXPECT_FALSE(fWriter.AddFrame(image));
    }
    std::jthread([&] { EXPECT_FALSE(fWriter.Open(good.c_str(), 24, 1, &image, kQuickTime)); }).join();
    EXPECT_EQ(ErrorCode(fWriter.GetError()), 6302);
    fWriter.fCodec = FourCharCode("icod");
    EXPECT_FALSE(fWriter.Open(good.c_str(), 24, 1, &image, 0));
    EXPECT_EQ(ErrorCode(fWriter.GetError()), 6902);
    EXPECT_FALSE(fWriter.Close());
    EXPECT_THAT(QK_FileLister(fDir.Path().c_str(), true).Names(), testing::ElementsAre("noise.wav", "slow.wav"));
}

TEST_F(MovieWriter, AFullDiskOrALostFrameIsReportedAndLeavesTheOldFile) {
    const std::string path = fDir.Write("movie.mov", "old");
    for (const char* format : {kQuickTime, kMp4, "Preset|AVI Movie (Uncompressed)"}) {
        {
            const FileSizeLimit fullDisk(2000);
            EXPECT_FALSE(WriteNumberedMovie(fWriter, path, format, 160, 90, 48)) << format;
            EXPECT_NE(fWriter.GetError(), nullptr);
            fWriter.Close();
        }
        const QK_BaseImage image(16, 16);
        ASSERT_TRUE(fWriter.Open(path.c_str(), 24, 2, &image, format) && fWriter.AddFrame(image));
        EXPECT_FALSE(fWriter.AddFrame(QK_BaseImage(8, 8)));
        EXPECT_FALSE(fWriter.Close());
        EXPECT_EQ(ReadWholeFile(path), "old");
        EXPECT_EQ(QK_FileLister(fDir.Path().c_str(), true).Names().size(), 1u);
    }
}

TEST_F(MovieWriter, TheSilentMovieStaysWhenItsSoundDoesNotFit) {
    const std::string path = fDir.Path("movie.mov");
    fWriter.SetSoundtrack(Tone(2).c_str());
    {
        const FileSizeLimit fullDisk(50'000);
        EXPECT_FALSE(WriteNumberedMovie(fWriter, path, kQuickTime, 160, 90, 48));
        EXPECT_FALSE(fWriter.Close());
    }
    ExpectNumberedFrames(path, 48, MovieBackEnds::QuickTimeOnly);
}

// The encoder decides where its key frames and B-frames fall on threads of its own, and the decisions follow how it
// shares the work among them. A movie of shots that pan and cut has the same frames on two cores and on eight.
TEST_F(MovieWriter, AMoviesFramesAreOfTheSameTypesWhateverTheCores) {
    constexpr int kWidth = 640;
    constexpr int kHeight = 368;
    constexpr int kFrames = 60;
    const auto frameTypes = [&](int threads) {
        const std::string path = fDir.Path("shots.mp4");
        const QK_BaseImage size(kWidth, kHeight);
        fWriter.fEncoderThreads = threads;
        EXPECT_TRUE(fWriter.Open(path.c_str(), 24, kFrames, &size, kMp4));
        QK_BaseImage frame(kWidth, kHeight);
        for (int number = 0; number < kFrames; ++number) {
            const int shot = number / 13;
            for (int y = 0; y < kHeight; ++y) {
                for (int x = 0; x < kWidth; ++x) {
                    const int u = x + 3 * (number % 13) * (shot % 2 ? 1 : -1);
                    const uint32_t hash = uint32_t(u / 5 * 7919 + y / 5 * 104729 + shot * 15485863) * 2654435761u;
                    uint8_t* pixel = frame.PixelPtr(x, y);
                    pixel[0] = 255;
                    pixel[1] = uint8_t(hash >> 24);
                    pixel[2] = uint8_t((u * (shot + 1) + y) & 0xFF);
                    pixel[3] = uint8_t(hash >> 16);
                }
            }
            EXPECT_TRUE(fWriter.AddFrame(frame));
        }
        EXPECT_TRUE(fWriter.Close());
        const std::string listed = RunProgram({"ffprobe", "-v", "error", "-select_streams", "v", "-show_entries",
                                               "frame=pict_type", "-of", "default=nk=1:nw=1", path})
                                       .output;
        std::string types;
        std::ranges::copy_if(listed, std::back_inserter(types), [](char type) { return std::isupper(type); });
        return types;
    };
    // One thread is a case of its own for the encoder, and decides a little otherwise.
    const std::string onTwo = frameTypes(2);
    EXPECT_EQ(onTwo.size(), size_t{kFrames});
    EXPECT_GE(std::ranges::count(onTwo, 'I'), 4) << onTwo;
    EXPECT_EQ(frameTypes(8), onTwo);
}
