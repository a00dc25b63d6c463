/*
 * Checks the audio classes by reading sound files whose samples are known beforehand, either
 * encoded by ffmpeg or assembled byte by byte. A file is written to a temporary folder, opened
 * through the reader, the extractor or the player, and compared at a few chosen positions. Samples
 * are interleaved, so in a stereo file an even index is the left channel and an odd one the right.
 * Other tests feed in truncated, contradictory and damaged files, play through a fake device that
 * is pulled by hand, and measure windows of a small array without any file.
 */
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
        // The two channels differ in shape so that a swap, a shift or a reversal shows: at frame n
        // the left sample is 0.5 and the right one is -n/8000.
        const std::string path = fDir.Path(name);
        // Overwriting with -y is needed because one test may encode to the same name again, as the
        // table of encodings does with a.wav; -nostdin keeps ffmpeg from waiting for input.
        const ProgramResult result = RunProgram({"ffmpeg", "-v", "error", "-nostdin", "-y", "-f", "lavfi", "-i",
                                                 "aevalsrc=0.5|-t:s=8000", "-t", "1", "-c:a", codec, path});
        // This can't be an ASSERT, which returns without a value and so needs a void function.
        // After a failure the path is still returned.
        EXPECT_EQ(result.status, 0);
        return path;
    }

    // GoogleTest builds a new fixture for each test, so file names may repeat from one test to the
    // next.
    TempDir fDir;
};

TEST_F(SoundFile, EveryEncodingKeepsItsLevel) {
    const struct {
        const char* codec;
        const char* name;
        int sampleSize;
    } cases[] = {{"pcm_u8", "a.wav", 8},     {"pcm_s16be", "a.aiff", 16}, {"flac", "a.flac", 24},
                 {"pcm_s32le", "a.wav", 16}, {"pcm_f32le", "a.wav", 32},  {"pcm_alaw", "a.wav", 0}};
    // Index 12000 is the left sample of frame 6000, at 0.75 s: 0.5 * 32768 = 16384. Index 12001 is
    // the right one: -0.75 * 32768 = -24576. The tolerance of 600 leaves room for the coarse steps
    // of 8-bit and A-law samples.
    for (const auto& c : cases) {
        SCOPED_TRACE(c.codec);
        QK_AudioReader reader(WriteWithFfmpeg(c.codec, c.name).c_str());
        ASSERT_TRUE(reader.ReadShort());
        // A successful ReadShort does not make the reader valid, so its return value has to be
        // checked instead.
        EXPECT_FALSE(reader.IsValid());
        ASSERT_EQ(reader.NumSamples(), 16000);
        // The reported size need not be the width stored in the file: 32-bit integers are expected
        // to report 16, and A-law 0.
        EXPECT_EQ(reader.SampleSize(), c.sampleSize);
        EXPECT_NEAR(static_cast<const short*>(reader.Buffer())[12000], 16384, 600);
        EXPECT_NEAR(static_cast<const short*>(reader.Buffer())[12001], -24576, 600);

        // The same reader is read a second time, now as floats, so the first read must not use up
        // the file.
        ASSERT_TRUE(reader.Read());
        EXPECT_EQ(reader.Duration(), 1.0f);
        EXPECT_NEAR(static_cast<const float*>(reader.Buffer())[12001], -0.75, 0.02);
    }
    EXPECT_FALSE(QK_AudioReader(fDir.Path("missing.wav").c_str()).ReadShort());
}

TEST_F(SoundFile, ReversingKeepsTheChannelsInOrder) {
    const QK_AudioExtractor sound(WriteWithFfmpeg("pcm_s16le", "a.wav").c_str(), true);
    ASSERT_EQ(sound.NumFrames(), 8000);
    // Frames are reversed, not single samples: the last frame (0.5, -7999/8000) comes first with
    // left still before right. The final sample is the right one of the original frame 0, which is
    // 0.
    EXPECT_EQ(sound.Buffer()[0], 0.5f);
    EXPECT_NEAR(sound.Buffer()[1], -1, 0.001);
    EXPECT_EQ(sound.Buffer()[15999], 0);
}

TEST_F(SoundFile, WhatTheHeaderPromisesInVainIsSilence) {
    const std::string whole = ReadWholeFile(WriteWithFfmpeg("flac", "a.flac"));
    // Cutting 100 bytes off the end damages the last of the audio but leaves the header's count of
    // 8000 frames, so the duration stays one second.
    const QK_AudioExtractor sound(fDir.Write("a.flac", whole.substr(0, whole.size() - 100)).c_str());
    ASSERT_EQ(sound.Duration(), 1.0f);
    EXPECT_EQ(sound.Buffer()[0], 0.5f);
    // The left channel is 0.5 throughout the intact sound, so a zero here can only stand for audio
    // that was not decoded.
    EXPECT_EQ(sound.Buffer()[15998], 0);
}

TEST_F(SoundFile, RawSamplesComeAtHalfLevelAndMustFitACount) {
    // The s suffix keeps the embedded zero bytes. Read as little-endian 16-bit values, the four
    // bytes are 0x4000 and 0xC000, or 16384 and -16384.
    QK_AudioReader reader(fDir.Write("raw", "\0\x40\0\xC0"s).c_str());
    // 65536 * 65536 is 2^32, which would wrap to 0 in a 32-bit count.
    EXPECT_FALSE(reader.ReadSamples(2, 65536, 65536, 8000));
    EXPECT_FALSE(reader.ReadSamples(3, 1, 1, 8000));
    // Three samples are asked for and the file holds two, so the third comes back as 0.
    ASSERT_TRUE(reader.ReadSamples(2, 1, 3, 8000));
    const auto* samples = static_cast<const float*>(reader.Buffer());
    EXPECT_THAT(std::vector(samples, samples + 3), ElementsAre(16384 / 65535.0f, -16384 / 65535.0f, 0));
}

TEST_F(SoundFile, SurvivesDamage) {
    for (const auto& [codec, name] :
         {std::pair{"pcm_s16le", "a.wav"}, {"pcm_s16be", "a.aiff"}, {"libvorbis", "a.ogg"}}) {
        for (const std::string& damaged : DamagedCopies(ReadWholeFile(WriteWithFfmpeg(codec, name)), 60)) {
            const QK_AudioExtractor sound(fDir.Write(name, damaged).c_str());
            // Besides limiting the level, these comparisons fail on a NaN, so damaged input must
            // not produce one.
            EXPECT_LE(sound.GetRMSAmplitude(0, 1), 1.001f);
            EXPECT_GE(sound.Duration(), 0);
        }
    }
}

/// A WAV file of 16-bit samples, 8000 Hz, whose header says `channels` and frames of `frameBytes`; `extensible` writes
/// the longer format chunk that many-channel files have.
std::string HandMadeWav(int channels, int frameBytes, int bytesOfSamples, bool extensible = false) {
    // Lowest byte first, whatever the machine's own order: little(8000, 2) gives 0x40, 0x1F.
    const auto little = [](uint32_t value, int bytes) {
        std::string text;
        for (int index = 0; index < bytes; ++index)
            text += static_cast<char>(value >> (8 * index) & 0xFF);
        return text;
    };
    constexpr int kRate = 8000;
    // The frame size is written as given, not computed from the channels, which lets a caller make
    // a header that contradicts itself.
    std::string format = little(extensible ? 0xFFFE : 1, 2) + little(channels, 2) + little(kRate, 4) +
                         little(kRate * frameBytes, 4) + little(frameBytes, 2) + little(16, 2);
    if (extensible)  // Its size, the valid bits, no speakers, and the sub-format's GUID, which begins with PCM's code.
        format += little(22, 2) + little(16, 2) + little(0, 4) + little(1, 2) +
                  "\x00\x00\x00\x00\x10\x00\x80\x00\x00\xAA\x00\x38\x9B\x71"s;
    std::string samples;
    // Alternates 8192 and -8192, a quarter of full scale.
    for (int index = 0; index < bytesOfSamples / 2; ++index)
        samples += little(index % 2 == 0 ? 0x2000 : 0xE000, 2);
    // The format chunk's size follows from its contents: 16 bytes for the plain form, 40 for the
    // extensible one.
    const std::string body = "WAVEfmt "s + little(static_cast<uint32_t>(format.size()), 4) + format + "data" +
                             little(static_cast<uint32_t>(samples.size()), 4) + samples;
    return "RIFF" + little(static_cast<uint32_t>(body.size()), 4) + body;
}

// A stereo WAV whose header was changed to say a thousand channels was read as a thousand channels of noise, 200
// frames long. A count that its own frames do not hold, beyond any layout of speakers, is now damage; a file of many
// channels that agrees with itself is read as before, and so is a damaged frame size under a plausible count.
TEST_F(SoundFile, ACountOfChannelsThatItsOwnFramesDoNotHoldIsDamage) {
    constexpr int kBytes = 8000 * 4;  // A second of stereo.
    // Eighty channels of 2 bytes make frames of 160, so 128000 bytes are 800 frames, or 0.1 s. Six
    // channels over frames of 4 are read by the channel count: 32000 / 12 = 2666 frames, about
    // 0.333 s, not the full second that 4-byte frames would give.
    const struct {
        const char* name;
        std::string bytes;
        bool read;
        float seconds;
    } cases[] = {
        {"stereo", HandMadeWav(2, 4, kBytes), true, 1},
        {"thousand over stereo", HandMadeWav(1000, 4, kBytes), false, 0},
        {"thousand over stereo, extensible", HandMadeWav(1000, 4, kBytes, true), false, 0},
        {"eighty whole", HandMadeWav(80, 160, 80 * 2 * 800, true), true, 0.1f},
        {"six over stereo", HandMadeWav(6, 4, kBytes), true, kBytes / 12 / 8000.0f},
    };
    for (const auto& each : cases) {
        SCOPED_TRACE(each.name);
        const std::string path = fDir.Write("a.wav", each.bytes);
        const QK_AudioExtractor sound(path.c_str());
        EXPECT_EQ(sound.IsValid(), each.read);
        EXPECT_NEAR(sound.Duration(), each.seconds, 0.001);
        // The extractor, the reader and SoundFileReader must agree on whether a file is
        // acceptable.
        EXPECT_EQ(QK_AudioReader(path.c_str()).ReadShort(), each.read);
        EXPECT_EQ(SoundFileReader().Open(path.c_str()), each.read);
    }
}

TEST_F(SoundFile, PlayerPlaysInTheFilesFormatAndLoops) {
    const std::string path = WriteWithFfmpeg("pcm_f32le", "a.wav");
    // With gAudioAvailable not yet set, even a good file gives an invalid player.
    EXPECT_FALSE(QK_AudioPlayer(path.c_str()).IsValid());

    const ScopedValue available(gAudioAvailable, true);
    // Declared before the player so that it is destroyed after it.
    FakeAudioSystem devices;
    QK_AudioPlayer player(path.c_str());
    player.Play(true);
    EXPECT_EQ(devices.LastSetup().sampleRate, 8000);
    // The file has 8000 frames, so 10000 wrap round once and stop at frame 2000, or 0.25 s, where
    // the right channel is -0.25.
    devices.Pull(10000);
    EXPECT_EQ(player.CurrentTime(), 0.25f);
    EXPECT_THAT(devices.Pull(1), ElementsAre(0.5f, -0.25f));

    player.PlaySegment(0.5f, 0.25f, 0.5f);
    // The segment lasts 4000 frames, so one is left after this. Of the two pulled next, the second
    // starts at index 2 and must be silence, although the file's left channel is never 0.
    devices.Pull(3999);
    EXPECT_TRUE(player.IsPlaying());
    EXPECT_EQ(devices.Pull(2)[2], 0);
    EXPECT_FALSE(player.IsPlaying());
}

TEST(SampleView, MeasuresWindows) {
    // Eight samples in two channels at 4 frames a second, so a frame lasts 0.25 s. 0.4 s is frame
    // 1.6, rounded down to frame 1 and index 2; -0.1 s rounds down to frame -1 and index -2.
    const float samples[] = {0.5f, -0.5f, 7, 1, 0, 0, 0.25f, 0.25f};
    const SampleView view{samples, 8, 2, 4};
    EXPECT_EQ(view.TimeToSample(0.4f, false), 2);
    EXPECT_EQ(view.TimeToSample(-0.1f, false), -2);
    // With the flag set the result stays inside the array; a time before the start gives the last
    // sample, as one far past the end does.
    EXPECT_EQ(view.TimeToSample(-0.1f, true), 7);
    EXPECT_EQ(view.TimeToSample(1e30f, true), 7);

    // The window holds 0.5, -0.5, 7 and 1. The 7 is out of range and adds nothing, but still
    // counts in the divisor: (0.5 + 0.5 + 0 + 1) / 4 = 0.5, and the squares add up to 1.5.
    EXPECT_FLOAT_EQ(view.Amplitude(0, 0.5f), 0.5f);
    EXPECT_FLOAT_EQ(view.RMSAmplitude(0, 0.5f), std::sqrt(1.5f / 4));
    EXPECT_EQ(view.MaxAmplitude(0, 0.5f), 1);
    EXPECT_EQ(view.MaxAmplitude(0, 0), 0);
    // A window that starts before the sound gives the marker kNoAmplitude, while an empty window
    // or an empty view gives 0.
    EXPECT_EQ(view.MaxAmplitude(-0.5f, 1), SampleView::kNoAmplitude);
    EXPECT_EQ(SampleView().MaxAmplitude(0, 1), 0);
}

}  // namespace
