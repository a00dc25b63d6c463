/*
 * Checks how the sound of movies and sound files is loaded, mixed, extracted and converted, with
 * ffmpeg making most of the inputs and giving the independent answers. Constant levels and known
 * lengths let the expected samples be worked out by hand.
 */
#include <filesystem>

#include "media/audio/audio_conversion.h"
#include "media/audio/qk_audio_extractor.h"
#include "media/audio/qk_mp_audio_extractor.h"
#include "tests/media/movie/movie_test.h"

using MovieSound = MovieTest;

TEST_F(MovieSound, AllTracksAreMixedEachAtItsOwnTime) {
    const std::string path = Ffmpeg(
        "-f lavfi -i aevalsrc=0.25:s=8000:d=2 -itsoffset 1 -f lavfi -i "
        "aevalsrc=0.5|0:s=48000:d=2 -map 0 -map 1 -c:a pcm_s16le",
        "two.mov");
    const QK_AudioExtractor sound(path.c_str());
    ASSERT_EQ(sound.SampleRate(), 44100);
    ASSERT_EQ(sound.NumChannels(), 2);
    ASSERT_NEAR(sound.Duration(), 3, 0.01);
    // The first track is 0.25 on both sides from 0 to 2 s; the second, 0.5 on the left alone,
    // sounds from 1 to 3 s. At 1.5 s both are heard, so the left is 0.25 + 0.5 = 0.75.
    const struct {
        float time, left, right;
    } expected[] = {{0.5f, 0.25f, 0.25f}, {1.5f, 0.75f, 0.25f}, {2.5f, 0.5f, 0}};
    for (const auto& [time, left, right] : expected) {
        const float* frame = sound.Buffer() + sound.TimeToSample(time, true);
        EXPECT_NEAR(frame[0], left, 0.001) << time;
        EXPECT_NEAR(frame[1], right, 0.001) << time;
    }
    // Loaded as one channel, index 44100 is at 1 s, where the sides average (0.75 + 0.25) / 2 =
    // 0.5.
    EXPECT_NEAR(QK_AudioExtractor(path.c_str(), true).Buffer()[44100], 0.5, 0.001);
}

TEST_F(MovieSound, ASilentMovieGivesNoSound) {
    const std::string path = fDir.Path("silent.mp4");
    ASSERT_TRUE(WriteNumberedMovie(fWriter, path, kMp4, 16, 16, 2));
    EXPECT_FALSE(QK_AudioExtractor(path.c_str()).IsValid());
}

TEST_F(MovieSound, ThePluginDeliversEverySample) {
    const std::string path = Ffmpeg("-c:a alac", "tone.m4a", Tone(2.5));
    QK_MP_AudioExtractor extractor(path.c_str(), fDir.Path("raw").c_str());
    ASSERT_TRUE(extractor.Extract());
    // 2.5 s at 44100 Hz. ALAC is lossless, so the raw floats can be compared byte for byte below.
    EXPECT_EQ(extractor.Format().frameCount, 110250);
    EXPECT_TRUE(ReadWholeFile(fDir.Path("raw")) == ReadWholeFile(Ffmpeg("-f f32le", "expected", path)));

    QK_MP_AudioExtractor missing(fDir.Path("missing").c_str(), fDir.Path("raw").c_str());
    EXPECT_FALSE(missing.Extract());
    EXPECT_EQ(ErrorCode(missing.GetError()), 6502);
}

// A sound that a plug-in reads is cut at the longest sound that is loaded, as every sound is, and says so.
TEST_F(MovieSound, ThePluginTellsOfASoundTooLongToBeHeardWhole) {
    // Silence at 192 kHz, whose file is small: 277 seconds are more than 53,000,000 frames.
    const std::string path = Ffmpeg("-f lavfi -i anullsrc=r=192000:cl=mono -t 277 -c:a alac", "long.m4a");
    QK_MP_AudioExtractor extractor(path.c_str(), fDir.Path("raw").c_str());
    ASSERT_TRUE(extractor.Extract());
    // 277 x 192,000 is 53,184,000 frames, so the last 184,000 are dropped, yet Extract still
    // succeeds.
    EXPECT_EQ(extractor.Format().frameCount, 53'000'000);
    EXPECT_TRUE(extractor.IsCut());
    std::filesystem::remove(fDir.Path("raw"));
}

TEST_F(MovieSound, ConvertsToAacOrSaysThatItCouldNot) {
    // The quotes, semicolons and spaces must reach the converter as part of the file names.
    const std::string path = fDir.Path("it's; \"a\" sound.mp4");
    ASSERT_TRUE(QK_ConvertWAVToMP4Audio(Tone(1, "-a 'tone';.wav").c_str(), path.c_str()));
    // Converts noise onto the path of the good file. The probe comes after this failure, so it
    // also shows that the earlier result survived.
    EXPECT_FALSE(QK_ConvertWAVToMP4Audio(fDir.Write("noise.wav", "noise").c_str(), path.c_str()));
    EXPECT_STREQ(Probe(path, "a", "codec_name,duration"), "aac,1.000000");
}
