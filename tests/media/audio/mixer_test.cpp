/*
 * Checks mixing, timing and recording sample by sample, with a fake audio system in place of real
 * devices. Neither mixer nor recorder is handed the fake: it only has to exist before they are
 * used. Tests pull output or push input by hand, so time moves by the frames they ask for and not
 * by a real clock. The last two tests create no fake and meet the audio system as it is without
 * one.
 */
#include <gmock/gmock.h>

#include <thread>

#include "media/audio/qk_audio_mixer.h"
#include "media/audio/qk_audio_recorder.h"
#include "tests/media/support/fake_audio_system.h"

namespace {

using testing::Each;
using testing::ElementsAre;

constexpr int kRate = QK_AudioMixer::kSampleRate;

// Samples are interleaved, so three samples in three channels make one frame.
QK_AudioExtractor SoundOf(const std::vector<float>& samples, int channels = 1, int rate = kRate) {
    const std::shared_ptr<float[]> buffer(new float[samples.size()]);
    std::ranges::copy(samples, buffer.get());
    return {buffer, static_cast<int>(samples.size()) / channels, channels, rate};
}

class Mixer : public testing::Test {
protected:
    // Pulled buffers alternate left and right, so the even places are the left ear. The result is
    // empty when the device delivers nothing, which differs from silence.
    std::vector<float> PullLeft(int frames) {
        const std::vector<float> both = fDevices.Pull(frames);
        std::vector<float> left;
        for (size_t i = 0; i < both.size(); i += 2)
            left.push_back(both[i]);
        return left;
    }

    // Declared before the mixer, so it is there first and is destroyed after it.
    FakeAudioSystem fDevices;
    QK_AudioMixer fMixer;
    const QK_AudioExtractor fSteps = SoundOf({0.1f, 0.2f, 0.3f, 0.4f});
    const QK_AudioExtractor fLongTone = SoundOf(std::vector(2 * kRate, 0.5f));
};

// Pan 1 halves the left side, and pan -3 stops at silence on the right instead of turning the
// sign. Of three channels only the first is heard, in both ears. Volume 0.0009 gives exact zeros,
// not 0.00045.
TEST_F(Mixer, AppliesChannelsPanAndVolume) {
    const struct {
        std::vector<float> frame;
        float pan, volume, left, right;
    } cases[] = {
        {{0.5f}, 0, 1, 0.5f, 0.5f},       {{0.5f, -1}, 0, 0.5f, 0.25f, -0.5f},
        {{0.5f, 1, 1}, 0, 1, 0.5f, 0.5f}, {{0.5f}, 1, 1, 0.25f, 0.5f},
        {{0.5f}, -3, 1, 0.5f, 0},         {{0.5f}, 0, 0.0009f, 0, 0},
    };
    for (const auto& c : cases) {
        const QK_AudioExtractor sound = SoundOf(c.frame, c.frame.size());
        QK_AudioTrack* track = fMixer.AddTrack(&sound, 0, nullptr);
        track->fPan = c.pan;
        track->fVolume = c.volume;
        fMixer.Play();
        EXPECT_THAT(fDevices.Pull(2), ElementsAre(c.left, c.right, 0, 0));
        fMixer.RemoveTrack(&sound);
    }
}

// Equal signs mix as a+b-ab in size, so 0.5 and 0.5 give 0.75 and two full samples stay at 1;
// opposite signs simply add up to 0.
TEST_F(Mixer, SoundsOfOneSignApproachFullScale) {
    const QK_AudioExtractor first = SoundOf({1, -1, 0.5f, 0.5f});
    const QK_AudioExtractor second = SoundOf({1, -1, -0.5f, 0.5f});
    fMixer.AddTrack(&first, 0, nullptr);
    fMixer.AddTrack(&second, 0, nullptr);
    fMixer.Play();
    EXPECT_THAT(PullLeft(4), ElementsAre(1, -1, 0, 0.75f));
}

TEST_F(Mixer, SkipsSamplesForSpeedAndGoesBetweenThemForRate) {
    fMixer.AddTrack(&fSteps, 0, nullptr)->fSpeed = 2;
    fMixer.Play();
    EXPECT_THAT(PullLeft(3), ElementsAre(0.1f, 0.3f, 0));

    // A sound of half the output's rate is heard on the line from one sample to the next, as the exported soundtrack
    // hears it, and its last sample is held.
    fMixer.RemoveAllTracks();
    const QK_AudioExtractor slow = SoundOf({0.1f, 0.2f}, 1, kRate / 2);
    fMixer.AddTrack(&slow, 0, nullptr);
    fMixer.Play();
    EXPECT_THAT(PullLeft(5), ElementsAre(0.1f, testing::FloatEq(0.15f), 0.2f, 0.2f, 0));
}

// Offsets apply from the first buffer: a sound that begins later was heard from its opening until the time was set.
TEST_F(Mixer, OffsetsApplyFromTheFirstBuffer) {
    fMixer.AddTrack(&fSteps, 2, nullptr);
    fMixer.Play();
    EXPECT_THAT(PullLeft(kRate), Each(0));
    // Starts again at second 1, so one more silent second leads up to the offset of 2.
    fMixer.Play(1);
    EXPECT_THAT(PullLeft(kRate), Each(0));
    EXPECT_EQ(fMixer.CurrentTime(), 2);
    EXPECT_THAT(PullLeft(2), ElementsAre(0.1f, 0.2f));
    fMixer.SetCurTime(1);
    EXPECT_THAT(PullLeft(kRate), Each(0));
    EXPECT_THAT(PullLeft(2), ElementsAre(0.1f, 0.2f));

    // A track added while playing joins in where the clock is, not at its opening; two of one sign mix as a+b-ab.
    const QK_AudioExtractor more = SoundOf({0.01f, 0.02f, 0.03f, 0.04f});
    fMixer.AddTrack(&more, 2, nullptr);
    // Both tracks are at their third sample: 0.3 + 0.03 - 0.009 = 0.321.
    EXPECT_THAT(PullLeft(2), ElementsAre(testing::FloatEq(0.321f), testing::FloatEq(0.424f)));
    fMixer.AddTrack(&fLongTone, 3, nullptr);
    EXPECT_THAT(PullLeft(2), Each(0));
}

TEST_F(Mixer, AMutedSegmentRunsAtItsRateAndEndsByItself) {
    fMixer.AddTrack(&fLongTone, 0, nullptr);
    fMixer.Mute(true);
    fMixer.PlaySegment(1, 0.5f, 0.5f);
    EXPECT_THAT(PullLeft(kRate / 2), Each(0));
    // Half a second of output at rate 0.5 moves the clock by 0.25, muted or not. The next half
    // second reaches the segment's end at 1.5.
    EXPECT_EQ(fMixer.CurrentTime(), 1.25f);
    fMixer.Mute(false);
    EXPECT_THAT(PullLeft(kRate / 2), Each(0.5f));
    EXPECT_FALSE(fMixer.IsPlaying());
    // The ended segment still yields silent frames; only after Stop(true) does a pull come back
    // empty.
    EXPECT_THAT(PullLeft(2), ElementsAre(0, 0));
    EXPECT_EQ(fMixer.CurrentTime(), 0);
    fMixer.Stop(true);
    EXPECT_TRUE(PullLeft(2).empty());
}

TEST_F(Mixer, DoesNotPlayWithoutTracksOrAWorkingDevice) {
    fMixer.Play();
    EXPECT_FALSE(fMixer.IsPlaying());
    for (int i = 0; i < QK_AudioMixer::kMaxTracks; ++i)
        ASSERT_NE(fMixer.AddTrack(&fSteps, 0, nullptr), nullptr);
    // The same sound may fill every place, but one track beyond the limit gives null.
    EXPECT_EQ(fMixer.AddTrack(&fSteps, 0, nullptr), nullptr);
    fDevices.fRefusesToStart = true;
    fMixer.Play();
    EXPECT_FALSE(fMixer.IsPlaying());
}

TEST_F(Mixer, TracksAndSoundsMayGoWhileTheAudioThreadRuns) {
    fMixer.AddTrack(&fLongTone, 0, nullptr);
    fMixer.Play();
    // The jthread joins at the end of the test body, before the fixture's mixer and devices go.
    const std::jthread audio([&] {
        for (int buffer = 0; buffer < 500; ++buffer)
            EXPECT_THAT(fDevices.Pull(16), Each(testing::Le(1)));
    });
    for (int round = 0; round < 500; ++round) {
        const QK_AudioExtractor sound = SoundOf(std::vector(100, 0.5f));
        fMixer.AddTrack(&sound, 0, nullptr)->fVolume = 0.5f;
        fMixer.SetCurTime(0);
        // Every tenth round the sound goes out of scope with its track still in the mixer.
        if (round % 10 != 0)
            fMixer.RemoveTrack(&sound);
    }
}

TEST(Recorder, RecordsFromItsDeviceUpToTheLongestTake) {
    FakeAudioSystem devices;
    devices.fInputSampleRate = 10;
    QK_AudioRecorder recorder(1);
    ASSERT_TRUE(recorder.Record());
    EXPECT_EQ(devices.LastSetup().device, 1);
    devices.Push(std::vector(5, 0.25f));
    EXPECT_EQ(recorder.CurrentTime(), 0.5f);
    // A copy, so that the second take can be shown to leave the first one's samples alone.
    const QK_AudioExtractor firstTake = *recorder.SoundData();

    ASSERT_TRUE(recorder.Record());
    for (int buffer = 0; buffer < 3; ++buffer)
        devices.Push(std::vector(2000, 0.5f));
    recorder.Stop();
    EXPECT_EQ(recorder.CurrentTime(), 0);
    // 6000 samples at rate 10 would last 600 seconds; the take is cut at 320, within the second
    // buffer.
    EXPECT_EQ(recorder.SoundData()->Duration(), 320);
    EXPECT_EQ(recorder.SoundData()->GetAmplitude(0, 320), 0.5f);
    EXPECT_EQ(firstTake.GetAmplitude(0, 1), 0.25f);
}

TEST(AudioSystem, EverythingIsSilentUntilPortAudioStarts) {
    const QK_AudioExtractor sound = SoundOf({1});
    QK_AudioMixer mixer;
    mixer.AddTrack(&sound, 0, nullptr);
    mixer.Play();
    EXPECT_FALSE(mixer.IsPlaying());
    QK_AudioRecorder recorder;
    EXPECT_FALSE(recorder.Record());
    // SoundData can be read even though nothing was ever recorded.
    EXPECT_EQ(recorder.SoundData()->GetMaxAmplitude(0, 1), 0);
}

TEST(AudioSystem, PortAudioRefusesADeviceThatIsNotThere) {
    constexpr int kNoSuchDevice = 9999;
    QK_InitAudio();
    EXPECT_FALSE(QK_AudioRecorder(kNoSuchDevice).Record());
    // Ends what QK_InitAudio began, after the temporary recorder is gone; no input devices are
    // listed from then on.
    QK_ExitAudio();
    EXPECT_TRUE(AudioSystem::Current().InputDevices().empty());
}

}  // namespace
