#include <gmock/gmock.h>

#include "base/util/scope_guard.h"
#include "media/audio/qk_audio_extractor.h"
#include "media/audio/qk_audio_player.h"
#include "media/audio/qk_audio_reader.h"
#include "media/audio/sound_file.h"
#include "tests/media/support/damaged_files.h"
#include "tests/media/support/fake_audio_system.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using namespace std::string_literals;
using testing::ElementsAre;

class SoundFile : public testing::Test {
protected:
    /// One second at 8000 Hz: the left channel stays at 0.5, and the right one falls from 0 to -1.
    std::string WriteWithFfmpeg(const char* codec, const char* name) {
        const std::string path = fDir.Path(name);
        const ProgramResult result = RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                                 "aevalsrc=0.5|-t:s=8000", "-t", "1", "-c:a", codec, path});
        EXPECT_EQ(result.status, 0);
        return path;
    }

    TempDir fDir;
};

TEST_F(SoundFile, EveryEncodingKeepsItsLevel) {
    const struct {
        const char* codec;
        const char* name;
        int sampleSize;
    } cases[] = {{"pcm_u8", "a.wav", 8},     {"pcm_s16be", "a.aiff", 16}, {"flac", "a.flac", 24},
                 {"pcm_s32le", "a.wav", 16}, {"pcm_f32le", "a.wav", 32},  {"pcm_alaw", "a.wav", 0}};
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        QK_AudioReader reader(WriteWithFfmpeg(c.codec, c.name).c_str());
        ASSERT_TRUE(reader.ReadShort());
        EXPECT_FALSE(reader.IsValid());
        ASSERT_EQ(reader.NumSamples(), 16000);
        EXPECT_EQ(reader.SampleSize(), c.sampleSize);
        EXPECT_NEAR(static_cast<const short*>(reader.Buffer())[12000], 16384, 600);
        EXPECT_NEAR(static_cast<const short*>(reader.Buffer())[12001], -24576, 600);

        ASSERT_TRUE(reader.Read());
        EXPECT_EQ(reader.Duration(), 1.0f);
        EXPECT_NEAR(static_cast<const float*>(reader.Buffer())[12001], -0.75, 0.02);
    }
    EXPECT_FALSE(QK_AudioReader(fDir.Path("missing.wav").c_str()).ReadShort());
}

TEST_F(SoundFile, ReversingKeepsTheChannelsInOrder) {
    const QK_AudioExtractor sound(WriteWithFfmpeg("pcm_s16le", "a.wav").c_str(), true);
    ASSERT_EQ(sound.NumFrames(), 8000);
    EXPECT_EQ(sound.Buffer()[0], 0.5f);
    EXPECT_NEAR(sound.Buffer()[1], -1, 0.001);
    EXPECT_EQ(sound.Buffer()[15999], 0);
}

TEST_F(SoundFile, WhatTheHeaderPromisesInVainIsSilence) {
    const std::string whole = ReadWholeFile(WriteWithFfmpeg("flac", "a.flac"));
    const QK_AudioExtractor sound(fDir.Write("a.flac", whole.substr(0, whole.size() - 100)).c_str());
    ASSERT_EQ(sound.Duration(), 1.0f);
    EXPECT_EQ(sound.Buffer()[0], 0.5f);
    EXPECT_EQ(sound.Buffer()[15998], 0);
}

TEST_F(SoundFile, RawSamplesComeAtHalfLevelAndMustFitACount) {
    QK_AudioReader reader(fDir.Write("raw", "\0\x40\0\xC0"s).c_str());
    EXPECT_FALSE(reader.ReadSamples(2, 65536, 65536, 8000));
    EXPECT_FALSE(reader.ReadSamples(3, 1, 1, 8000));
    ASSERT_TRUE(reader.ReadSamples(2, 1, 3, 8000));
    const auto* samples = static_cast<const float*>(reader.Buffer());
    EXPECT_THAT(std::vector(samples, samples + 3), ElementsAre(16384 / 65535.0f, -16384 / 65535.0f, 0));
}

TEST_F(SoundFile, SurvivesDamage) {
    for (const auto& [codec, name] :
         {std::pair{"pcm_s16le", "a.wav"}, {"pcm_s16be", "a.aiff"}, {"libvorbis", "a.ogg"}}) {
        for (const std::string& damaged : DamagedCopies(ReadWholeFile(WriteWithFfmpeg(codec, name)), 60)) {
            const QK_AudioExtractor sound(fDir.Write(name, damaged).c_str());
            EXPECT_LE(sound.GetRMSAmplitude(0, 1), 1.001f);
            EXPECT_GE(sound.Duration(), 0);
        }
    }
}

TEST_F(SoundFile, PlayerPlaysInTheFilesFormatAndLoops) {
    const std::string path = WriteWithFfmpeg("pcm_f32le", "a.wav");
    EXPECT_FALSE(QK_AudioPlayer(path.c_str()).IsValid());

    const ScopedValue available(gAudioAvailable, true);
    FakeAudioSystem devices;
    QK_AudioPlayer player(path.c_str());
    player.Play(true);
    EXPECT_EQ(devices.LastSetup().sampleRate, 8000);
    devices.Pull(10000);
    EXPECT_EQ(player.CurrentTime(), 0.25f);
    EXPECT_THAT(devices.Pull(1), ElementsAre(0.5f, -0.25f));

    player.PlaySegment(0.5f, 0.25f, 0.5f);
    devices.Pull(3999);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(devices.Pull(2)[2], 0);
    EXPECT_FALSE(player.IsPlaying());
}

TEST(SampleView, MeasuresWindows) {
    const float samples[] = {0.5f, -0.5f, 7, 1, 0, 0, 0.25f, 0.25f};
    const SampleView view{samples, 8, 2, 4};
    EXPECT_EQ(view.TimeToSample(0.4f, false), 2);
    EXPECT_EQ(view.TimeToSample(-0.1f, false), -2);
    EXPECT_EQ(view.TimeToSample(-0.1f, true), 7);
    EXPECT_EQ(view.TimeToSample(1e30f, true), 7);

    EXPECT_FLOAT_EQ(view.Amplitude(0, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(view.RMSAmplitude(0, 0.5f), std::sqrt(1.5f / 4));
    EXPECT_EQ(view.MaxAmplitude(0, 0.5f), 1);
    EXPECT_EQ(view.MaxAmplitude(0, 0), 0);
    EXPECT_EQ(view.MaxAmplitude(-0.5f, 1), SampleView::kNoAmplitude);
    EXPECT_EQ(SampleView().MaxAmplitude(0, 1), 0);
}

}  // namespace
