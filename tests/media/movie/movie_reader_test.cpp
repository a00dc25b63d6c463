#include <atomic>
#include <barrier>
#include <thread>

#include "media/audio/qk_audio_extractor.h"
#include "media/ffmpeg/shared_video_decoding.h"
#include "media/ffmpeg/video_decoder.h"
#include "tests/media/movie/movie_test.h"
#include "tests/media/support/damaged_files.h"

namespace {

class MovieReader : public MovieTest {
protected:
    std::string Numbered(int frameCount, float fps = 24) {
        const std::string path = fDir.Path("numbered.mov");
        EXPECT_TRUE(WriteNumberedMovie(fWriter, path, "Preset|QuickTime (PNG-AAC)", 96, 64, frameCount, fps));
        return path;
    }

    int NumberAt(int frame) {
        const QK_BaseImage image(fReader.GetWidth(), fReader.GetHeight());
        return fReader.ReadFrame(frame, image) ? FrameNumber(image) : -1;
    }
};

}  // namespace

TEST_F(MovieReader, FindsEveryFrameOfMoviesMadeElsewhere) {
    const std::string source = Numbered(150);
    const std::pair<const char*, const char*> kinds[] = {
        {"-c:v libx264 -pix_fmt yuv420p -bf 3 -x264-params keyint=20:open-gop=1:scenecut=0", "open.mp4"},
        {"-c:v libx264 -pix_fmt yuv420p -g 15 -movflags frag_keyframe+empty_moov", "fragments.mp4"},
        {"-c:v libx264 -pix_fmt yuv420p -bf 2 -g 15", "reordered.avi"},
        {"-c:v mpeg4 -q:v 2 -bf 2", "mpeg4.avi"},
        {"-vf scale=192:128,noise=c0s=6:c0f=t -c:v mpeg2video -q:v 1 -qmin 1 -bf 2", "large frames.mpg"},
        {"-c:v mpeg2video -q:v 2 -bf 2", "small frames.mpg"},
    };
    for (const auto& [options, name] : kinds) {
        SCOPED_TRACE(name);
        ExpectNumberedFrames(Ffmpeg(options, name, source), 150, MovieBackEnds::QuickTimeOnly);
    }
}

TEST_F(MovieReader, TheTwoBackEndsCountInTheirOwnWays) {
    const std::string path = Numbered(100, 29.97f);
    ASSERT_TRUE(fReader.Open(path.c_str()));
    EXPECT_EQ(fReader.GetFps(), 30);
    EXPECT_EQ(NumberAt(-1), 95);
    EXPECT_EQ(fReader.GetCurFrame(), 95);

    fReader.fMode = MovieBackEnds::QuickTimeOnly;
    ASSERT_TRUE(fReader.Open(path.c_str()));
    EXPECT_FLOAT_EQ(fReader.GetFps(), 29.97f);
    EXPECT_EQ(NumberAt(-5), 0);
    EXPECT_EQ(NumberAt(112), 12);
    EXPECT_EQ(fReader.GetCurFrame(), 13);
}

namespace {

/// Every pixel of the frames of `decoder`, read in the order given.
std::vector<std::vector<uint8_t>> ReadInOrder(VideoDecoder& decoder, const std::vector<int>& order) {
    std::vector<std::vector<uint8_t>> frames(order.size());
    for (size_t i = 0; i < order.size(); ++i) {
        const QK_image image = decoder.ReadFrame(order[i]);
        for (int y = 0; image.IsValid() && y < image.height; ++y)
            frames[i].insert(frames[i].end(), image.RowPtr(y), image.RowPtr(y) + image.width * image.pixelBytes);
    }
    return frames;
}

}  // namespace

// A movie layer played backwards asks for each frame before the last. Seeking to the key frame before each one and
// decoding forwards again cost as the square of the distance between key frames.
TEST_F(MovieReader, ReadsBackwardsAtAboutTheCostOfReadingForwards) {
    constexpr int kFrames = 150;
    const std::string movie = Ffmpeg(
        "-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 150 -c:v libx264 -g 150 -bf 2 -pix_fmt yuv420p", "long.mp4");
    std::vector<int> forwards(kFrames);
    std::iota(forwards.begin(), forwards.end(), 0);
    const std::vector<int> backwards(forwards.rbegin(), forwards.rend());
    VideoDecoder reference;
    ASSERT_TRUE(reference.Open(movie.c_str()));
    ASSERT_EQ(reference.FrameCount(), kFrames);
    const std::vector<std::vector<uint8_t>> expected = ReadInOrder(reference, forwards);

    // All the frames kept, and room for only 20 of them.
    for (const int kept : {kFrames, 20}) {
        VideoDecoder decoder;
        ASSERT_TRUE(decoder.Open(movie.c_str()));
        decoder.SetKeptBytes(kept * 64 * 48 * 3 / 2);
        const int64_t opening = decoder.DecodedFrames();
        const std::vector<std::vector<uint8_t>> read = ReadInOrder(decoder, backwards);
        for (int i = 0; i < kFrames; ++i) {
            ASSERT_FALSE(read[i].empty()) << backwards[i];
            EXPECT_EQ(read[i], expected[backwards[i]]) << "frame " << backwards[i] << ", " << kept << " kept";
        }
        // Each pass back decodes from the key frame up to the frame asked for: twice the frames when all are kept.
        const int64_t decoded = decoder.DecodedFrames() - opening;
        EXPECT_LE(decoded, kept == kFrames ? 2 * kFrames + 8 : kFrames * kFrames / (2 * kept) + 2 * kFrames)
            << kept << " kept";
    }
}

TEST_F(MovieReader, KeepsAboutOneKeyFrameSpanReadingBackwardsAndNoneReadingForwards) {
    constexpr int kFrames = 150;
    constexpr int kKeySpacing = 12;
    const std::string movie = Ffmpeg(
        "-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 150 -c:v libx264 -g 12 "
        "-keyint_min 12 -sc_threshold 0 -bf 2 -pix_fmt yuv420p",
        "short.mp4");
    std::vector<int> forwards(kFrames);
    std::iota(forwards.begin(), forwards.end(), 0);
    VideoDecoder reference;
    ASSERT_TRUE(reference.Open(movie.c_str()));
    const std::vector<std::vector<uint8_t>> expected = ReadInOrder(reference, forwards);

    // Room for every frame, as a small movie has: only the frames since the key frame before are worth keeping.
    VideoDecoder decoder;
    ASSERT_TRUE(decoder.Open(movie.c_str()));
    ASSERT_GE(decoder.KeptBytes(), int64_t{kFrames} * 64 * 48 * 3 / 2);
    const int64_t opening = decoder.DecodedFrames();
    size_t mostKept = 0;
    for (int frame = kFrames - 1; frame >= 0; --frame) {
        EXPECT_EQ(ReadInOrder(decoder, {frame})[0], expected[frame]) << frame;
        mostKept = std::max(mostKept, decoder.KeptFrames());
    }
    EXPECT_LE(mostKept, size_t{2 * kKeySpacing});
    EXPECT_LE(decoder.DecodedFrames() - opening, 2 * kFrames + 8);

    // Forwards within the kept frames uses them; past them, they are let go.
    ASSERT_TRUE(decoder.ReadFrame(kKeySpacing / 2).IsValid());
    EXPECT_GT(decoder.KeptFrames(), 0u);
    ASSERT_TRUE(decoder.ReadFrame(kFrames - 1).IsValid());
    EXPECT_EQ(decoder.KeptFrames(), 0u);
}

// Render workers take a movie's frames in turn, each with a reader of its own. Each decoded the frames dealt to the
// others as well, and reading backwards each kept a run of pictures of its own: four workers kept four runs. Through
// one shared decoder they decode no more than one reader alone, and keep one run between them.
TEST_F(MovieReader, ThreadsThatShareDecodingDecodeEachFrameOnceAndKeepOneRunBetweenThem) {
    constexpr int kFrames = 150;
    constexpr int kThreads = 4;
    const std::string movie = Ffmpeg(
        "-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 150 -c:v libx264 -g 150 -bf 2 -pix_fmt yuv420p", "long.mp4");
    const int64_t pictureBytes = 64 * 48 * 3 / 2;
    std::vector<int> forwards(kFrames);
    std::iota(forwards.begin(), forwards.end(), 0);
    VideoDecoder reference;
    ASSERT_TRUE(reference.Open(movie.c_str()));
    const std::vector<std::vector<uint8_t>> expected = ReadInOrder(reference, forwards);

    for (const bool backwards : {true, false}) {
        SCOPED_TRACE(backwards ? "backwards" : "forwards");
        VideoDecoder alone;
        ASSERT_TRUE(alone.Open(movie.c_str()));
        const int64_t opening = alone.DecodedFrames();
        for (int i = 0; i < kFrames; ++i) {
            const int frame = backwards ? kFrames - 1 - i : i;
            ASSERT_EQ(ReadInOrder(alone, {frame})[0], expected[size_t(frame)]) << frame;
        }
        const int64_t decodedAlone = alone.DecodedFrames() - opening;

        SharedVideoDecoding shared(kThreads);
        VideoDecoder::ResetMostKeptBytesOfAll();
        const int64_t keptBefore = VideoDecoder::MostKeptBytesOfAll();
        // Each thread is dealt every fourth frame, and starts on its next as the others do, as render workers do.
        std::barrier turn(kThreads);
        std::atomic<int64_t> decodedByReaders = 0;
        std::vector<std::vector<uint8_t>> read(kFrames);
        std::vector<std::thread> threads;
        for (int thread = 0; thread < kThreads; ++thread) {
            threads.emplace_back([&, thread] {
                VideoDecoder reader;
                const bool opened = reader.Open(movie.c_str());
                const int64_t opening = reader.DecodedFrames();
                const SharedVideoDecoding::Member member(&shared);
                for (int first = 0; first < kFrames; first += kThreads) {
                    const int frame = backwards ? kFrames - 1 - (first + thread) : first + thread;
                    if (opened && frame >= 0 && frame < kFrames)
                        read[size_t(frame)] = ReadInOrder(reader, {frame})[0];
                    turn.arrive_and_wait();
                }
                decodedByReaders += reader.DecodedFrames() - opening;
            });
        }
        for (std::thread& thread : threads)
            thread.join();
        for (int frame = 0; frame < kFrames; ++frame)
            EXPECT_EQ(read[size_t(frame)], expected[size_t(frame)]) << frame;
        EXPECT_LE(decodedByReaders + shared.DecodedFrames(), decodedAlone + 2 * kThreads);
        // Each reader alone would keep the whole span between key frames.
        EXPECT_LE(VideoDecoder::MostKeptBytesOfAll() - keptBefore, (kFrames + 4 * kThreads) * pictureBytes);
    }
}

// A document may show one movie twice, here once forwards and once backwards. Each worker's second reader of the file
// shares the second decoder, so the two do not take turns at one decoder, seeking at every frame.
TEST_F(MovieReader, AThreadsTwoReadersOfOneMovieShareTwoDecoders) {
    constexpr int kFrames = 96;
    constexpr int kThreads = 4;
    const std::string movie = Ffmpeg(
        "-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 96 -c:v libx264 -g 24 -bf 2 -pix_fmt yuv420p", "twice.mp4");
    std::vector<int> forwards(kFrames);
    std::iota(forwards.begin(), forwards.end(), 0);
    VideoDecoder reference;
    ASSERT_TRUE(reference.Open(movie.c_str()));
    const std::vector<std::vector<uint8_t>> expected = ReadInOrder(reference, forwards);

    SharedVideoDecoding shared(kThreads);
    std::barrier turn(kThreads);
    std::atomic<int> wrong = 0;
    std::vector<std::thread> threads;
    for (int thread = 0; thread < kThreads; ++thread) {
        threads.emplace_back([&, thread] {
            VideoDecoder ahead, back;
            const bool opened = ahead.Open(movie.c_str()) && back.Open(movie.c_str());
            const SharedVideoDecoding::Member member(&shared);
            for (int first = 0; first < kFrames; first += kThreads) {
                const int frame = first + thread;
                if (!opened || ReadInOrder(ahead, {frame})[0] != expected[size_t(frame)] ||
                    ReadInOrder(back, {kFrames - 1 - frame})[0] != expected[size_t(kFrames - 1 - frame)])
                    ++wrong;
                turn.arrive_and_wait();
            }
        });
    }
    for (std::thread& thread : threads)
        thread.join();
    EXPECT_EQ(wrong, 0);
    // About once forwards and twice backwards; one decoder for both went back a key frame span at every frame.
    EXPECT_LE(shared.DecodedFrames(), 4 * kFrames);
}

TEST_F(MovieReader, ShowsTrimmedAndSidewaysMoviesAsPlayersDo) {
    const std::string whole = Ffmpeg("-c:v libx264 -pix_fmt yuv420p -sc_threshold 0", "whole.mp4", Numbered(48));
    const std::string trimmed = fDir.Path("trimmed.mp4");
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-ss", "1", "-i", whole, "-c", "copy", trimmed}).status, 0);
    ASSERT_TRUE(fReader.Open(trimmed.c_str()));
    EXPECT_EQ(fReader.GetNumFrames(), 24);
    EXPECT_EQ(NumberAt(23), 47);
    EXPECT_EQ(NumberAt(0), 24);

    const std::string sideways = Ffmpeg("-vf transpose=clock -c:v png", "sideways.mov", whole);
    ASSERT_TRUE(fReader.Open(Ffmpeg("-c copy -metadata:s:v rotate=90", "tagged.mov", sideways).c_str()));
    EXPECT_EQ(fReader.GetWidth(), 96);
    EXPECT_EQ(NumberAt(11), 11);
}

TEST_F(MovieReader, WhiteStaysWhite) {
    const QK_BaseImage image(32, 32);
    ASSERT_TRUE(fReader.Open(Ffmpeg("-f lavfi -i color=white:s=32x32:d=0.1", "white.mp4").c_str()));
    ASSERT_TRUE(fReader.ReadFrame(0, image));
    EXPECT_THAT(std::vector(image.Bits(), image.Bits() + 4), testing::Each(255));
}

TEST_F(MovieReader, RefusesPicturesAndPlaylistsWhateverTheirName) {
    Numbered(3);
    const std::string picture = Ffmpeg("-f lavfi -i testsrc -frames:v 1", "picture.png");
    for (const std::string& path : {picture, fDir.Write("picture.mov", ReadWholeFile(picture)),
                                    fDir.Write("list.mov", "ffconcat version 1.0\nfile numbered.mov\n"),
                                    fDir.Write("empty.avi", ""), fDir.Path("missing.mp4")}) {
        EXPECT_FALSE(fReader.Open(path.c_str())) << path;
    }
    EXPECT_EQ(fReader.GetWidth(), 8);
    EXPECT_EQ(fReader.GetFps(), 30);
    EXPECT_EQ(NumberAt(0), -1);
}

TEST_F(MovieReader, AMovieOfSoundAloneHasOneEmptyFrame) {
    const std::string path = Tone(1, "sound.mov");
    ASSERT_TRUE(fReader.Open(path.c_str()));
    EXPECT_EQ(fReader.GetNumFrames(), 1);
    EXPECT_EQ(fReader.GetFps(), -1);
    EXPECT_FALSE(fReader.ReadFrame(0, QK_BaseImage(8, 8)));
    fReader.fMode = MovieBackEnds::PluginsOnly;
    EXPECT_FALSE(fReader.Open(path.c_str()));
}

TEST_F(MovieReader, SurvivesDamagedFiles) {
    fWriter.SetSoundtrack(Tone(0.5).c_str());
    const std::string path = fDir.Path("whole.mov");
    for (const char* format : {kMp4, "Preset|QuickTime (PNG-AAC)", "Preset|AVI Movie (Uncompressed)"}) {
        ASSERT_TRUE(WriteNumberedMovie(fWriter, path, format, 32, 16, 12));
        int refused = 0;
        for (const std::string& contents : DamagedCopies(ReadWholeFile(path), 24)) {
            const std::string damaged = fDir.Write("damaged.mov", contents);
            const QK_BaseImage image(32, 16);
            bool whole = fReader.Open(damaged.c_str());
            for (const int frame : {11, 0, 5, fReader.GetNumFrames() - 1})
                whole &= fReader.ReadFrame(frame, image);
            refused += !whole;
            QK_AudioExtractor(damaged.c_str()).GetAmplitude(0, 1);
        }
        EXPECT_GT(refused, 0) << format;
    }
}

// A reader lets go of its file while its thread reads through a shared decoder. Read alone again, it looked for the
// frames before the one asked for in the file it had let go of, and read through a null pointer; it opens it anew.
TEST_F(MovieReader, AReaderThatSharedDecodingReadsAloneAgain) {
    const std::string movie = Ffmpeg(
        "-f lavfi -i testsrc2=size=64x48:rate=25 -frames:v 60 -c:v libx264 -g 12 -bf 2 -pix_fmt yuv420p", "alone.mp4");
    std::vector<int> forwards(60);
    std::iota(forwards.begin(), forwards.end(), 0);
    VideoDecoder reference;
    ASSERT_TRUE(reference.Open(movie.c_str()));
    const auto expected = ReadInOrder(reference, forwards);
    VideoDecoder reader;
    ASSERT_TRUE(reader.Open(movie.c_str()));
    {
        SharedVideoDecoding shared(2);
        const SharedVideoDecoding::Member member(&shared);
        EXPECT_EQ(ReadInOrder(reader, {10})[0], expected[10]);
    }
    // Forwards from no picture, backwards, and forwards again.
    for (const int frame : {30, 5, 59})
        EXPECT_EQ(ReadInOrder(reader, {frame})[0], expected[size_t(frame)]) << frame;
}
