#include "app/view/playback.h"

#include <gmock/gmock.h>

#include "app/play_range.h"
#include "app/view/playback_host.h"
#include "base/util/scope_guard.h"
#include "engine/document/soundtrack.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "media/audio/qk_audio_mixer.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/layer_in_place.h"
#include "tests/engine/support/media_scene.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/media/support/fake_audio_system.h"

using testing::ElementsAre;

namespace {

constexpr double kFrame = 1.0 / 24;

/// Two pages of 24 and 48 frames, with the first page's panel selected.
class PlaybackTest : public testing::Test, public PlaybackHost {
protected:
    PlaybackTest() {
        PlixUtils::SetPageDuration(Page(0), 24);
        PlixUtils::SetPageDuration(Page(1), 48);
        PlixUtils::SetCurrentPage(fDoc.get(), 0);
        PlixUtils::UpdateDocumentDuration(fDoc.get());
        fDoc->SetSelLayer(Panel());
        fPlayback.Reset();
    }

    VexoDoc* Doc() override { return fDoc.get(); }
    void StartTimer(float seconds) override {
        fTickSeconds = seconds;
        fTimer = fClock.Start(seconds, [this] { fPlayback.Tick(); });
    }
    void StopTimer() override { fClock.Stop(fTimer); }
    void ShowFrame() override { fShown.push_back(fDoc->CurFrame()); }
    void ShowPage() override { ++fPagesShown; }

    VexoLayer* Page(int index) const { return PlixUtils::GetPage(fDoc.get(), index); }
    VexoLayer* Panel() const { return PlixUtils::GetPanel(Page(0), 0); }

    FakeClock fClock;
    FakeAudioSystem fAudio;
    ScopedValue<int> fViewMode{VexoGlobals::PlixViewMode, PLIX_VIEW_DIRECTOR};
    ScopedValue<bool> fSkipping{VexoGlobals::FrameSkipping, true};
    ScopedValue<int> fPlayStart{gPlayStart, -1};
    ScopedValue<int> fPlayEnd{gPlayEnd, -1};
    std::unique_ptr<VexoDoc> fDoc = NewStory(2);
    Playback fPlayback{*this};
    int fTimer = 0;
    float fTickSeconds = 0;
    std::vector<int> fShown;
    int fPagesShown = 0;
};

TEST_F(PlaybackTest, ARunToTheEndLeavesTheDocumentAsItWas) {
    fDoc->SetCurFrame(5);
    const std::string before = DocumentText(*fDoc);
    fPlayback.Toggle();
    EXPECT_FLOAT_EQ(fTickSeconds, 0.25f / 24);
    fClock.Advance(1);
    EXPECT_EQ(fDoc->CurFrame(), 30);
    EXPECT_EQ(PlixUtils::CurrentPage(fDoc.get()), Page(1));
    EXPECT_EQ(fShown.size(), 24u);
    EXPECT_THAT(fPlayback.StatusText().Buffer(), testing::MatchesRegex("2[45] fps"));

    fClock.Advance(2);
    EXPECT_FALSE(fPlayback.IsPlaying());
    EXPECT_EQ(fClock.CountTimers(), 0);
    EXPECT_EQ(fDoc->SelLayer(), Panel());
    EXPECT_EQ(fPlayback.StatusText(), "Frame: 5 (scene), 5 (panel)");
    EXPECT_EQ(DocumentText(*fDoc), before);
}

TEST_F(PlaybackTest, StoppingStaysOnThePageAndFrameThatWereShowing) {
    fPlayback.Toggle();
    fClock.Advance(34 * kFrame);
    fPlayback.Toggle();
    EXPECT_EQ(PlixUtils::CurrentPageID(fDoc.get()), 1);
    EXPECT_EQ(fDoc->CurFrame(), 10);
    EXPECT_EQ(Page(1)->TimingOffset(), 0);

    fPlayback.Toggle();
    EXPECT_EQ(fDoc->CurFrame(), 35);
    fPlayback.StepForward();
    EXPECT_FALSE(fPlayback.IsPlaying());
    EXPECT_EQ(fDoc->CurFrame(), 11);
}

TEST_F(PlaybackTest, LateTicksSkipFramesOnlyWhenThatIsAllowed) {
    for (const auto& [skipping, frame] : {std::pair(true, 13), std::pair(false, 2)}) {
        VexoGlobals::FrameSkipping = skipping;
        fPlayback.GoToFirstFrame();
        fPlayback.Toggle();
        StopTimer();
        fClock.Advance(0.5);
        fPlayback.Tick();
        EXPECT_EQ(fDoc->CurFrame(), frame);
    }
}

TEST_F(PlaybackTest, ARangeIsPlayedOnceOrInThePanelViewAgainAndAgain) {
    gPlayStart = 10;
    gPlayEnd = 12;
    fPlayback.Toggle();
    fClock.Advance(5 * kFrame);
    EXPECT_THAT(fShown, ElementsAre(10, 11, 12, 12, 0));

    VexoGlobals::PlixViewMode = PLIX_VIEW_PANEL;
    fShown.clear();
    fPlayback.Toggle();
    fClock.Advance(1);
    EXPECT_TRUE(fPlayback.IsPlaying());
    fShown.resize(7);
    EXPECT_THAT(fShown, ElementsAre(10, 11, 12, 10, 11, 12, 10));
}

TEST_F(PlaybackTest, StepsCountThePanelsFramesAtTheDocumentsRate) {
    VexoGlobals::PlixViewMode = PLIX_VIEW_PANEL;
    Panel()->SetTimingOffset(-7);
    PlixUtils::SetPanelDuration(Panel(), 40);
    fPlayback.GoToFirstFrame();
    fPlayback.StepBack();
    fPlayback.BackOneSecond();
    fPlayback.StepForward();
    fPlayback.ForwardOneSecond();
    fPlayback.BackOneSecond();
    fPlayback.BackOneSecond();
    fPlayback.GoToLastFrame();
    fPlayback.GoToPanelFrame(INT_MAX);
    fPlayback.GoToPanelFrame(-50);
    EXPECT_THAT(fShown, ElementsAre(7, 8, 32, 8, 7, 47, 1000000, 0));
}

TEST_F(PlaybackTest, TheSoundIsTheClockAndFollowsItsLayer) {
    const MediaFiles files;
    auto* sound = NewLayer<AudioLayer>(*fDoc, "Tone", Page(0));
    ASSERT_EQ(sound->SetAudioFile(files.Sound("tone.wav", "0.5", 3).c_str()), 0);
    sound->fAudioLevel.SetValue(0, 0.5f);
    fPlayback.Toggle();
    fClock.Advance(0.2);
    EXPECT_EQ(fDoc->CurFrame(), 1);

    EXPECT_NEAR(fAudio.Pull(QK_AudioMixer::kSampleRate / 2).back(), 0.25f, 0.01f);
    fPlayback.Tick();
    EXPECT_EQ(fDoc->CurFrame(), 13);
    EXPECT_EQ(fPlayback.SoundingFrame(), 13);

    fPlayback.Stop();
    EXPECT_EQ(fAudio.Pull(100).back(), 0);
    fPlayback.Sound().Scrub(5, 24);
    EXPECT_NEAR(fAudio.Pull(100).back(), 0.25f, 0.01f);

    // A script can do this without a word to the mixer.
    AsGroup(Page(0))->RemoveLayer(sound, true);
    EXPECT_FALSE(fPlayback.Sound().UpdateAudioLevels(5));
}

// Some minutes in, the start of a frame and the time of the sound there, as floats, differ by more than the tolerance
// that keeps the sound in step, and the mixer's clock was set again at frame after frame of a sound that plays on.
TEST_F(PlaybackTest, ALongStorysSoundPlaysOnUndisturbed) {
    const MediaFiles files;
    auto* sound = NewLayer<AudioLayer>(*fDoc, "Tone", Page(0));
    ASSERT_EQ(sound->SetAudioFile(files.Sound("tone.wav", "0.5", 1).c_str()), 0);
    fPlayback.Toggle();
    fPlayback.Sound().UpdateAudioLevels(1);
    for (const int minutes : {1, 10, 20, 40}) {
        int moved = 0;
        for (int frame = minutes * 60 * 24; frame < minutes * 60 * 24 + 600; ++frame)
            moved += fPlayback.Sound().UpdateAudioLevels(frame) ? 1 : 0;
        EXPECT_EQ(moved, 0) << minutes << " minutes in";
    }
    fPlayback.Stop();
}

// Every export plays a frame from (frame - 1) / fps on its clock, where a layer's sound is at FrameToAudioTime, and so
// does playback: when it starts, and whenever it sets the mixer's clock to the frame shown. A ramp tells the time
// that sounds, and it is silent before the sound begins.
TEST_F(PlaybackTest, EachFrameSoundsAsInTheExports) {
    const MediaFiles files;
    auto* sound = NewLayer<AudioLayer>(*fDoc, "Ramp", Page(0));
    ASSERT_EQ(sound->SetAudioFile(files.Sound("ramp.wav", "t/4", 3).c_str()), 0);
    const auto expectHeardAsExported = [&] {
        const float exported = std::max(0.0f, sound->FrameToAudioTime(fDoc->CurFrame(), kFrame));
        EXPECT_NEAR(fAudio.Pull(1).at(0) * 4, exported, 0.002) << "frame " << fDoc->CurFrame();
    };
    const ScopedValue everyFrame(VexoGlobals::FrameSkipping, false);
    fPlayback.Toggle();
    expectHeardAsExported();
    for (int tick = 0; tick < 2; ++tick) {
        fPlayback.Tick();
        expectHeardAsExported();
    }
    fPlayback.Stop();
}

// A device may ask for its first buffer as soon as the stream starts. That buffer held each sound's opening at every
// start from a later frame, and a sound that begins later sounded at once: the mixer set its sounds to their first
// samples, started the stream and only then went to the frame. It sounds now as the export does at that frame.
TEST_F(PlaybackTest, TheFirstBufferSoundsAsTheExportAtTheStartFrame) {
    const MediaFiles files;
    fAudio.fFramesOnStart = 64;
    auto* sound = NewLayer<AudioLayer>(*fDoc, "Fall", Page(1));
    ASSERT_EQ(sound->SetAudioFile(files.Sound("fall.wav", "1-t/4", 3).c_str()), 0);
    auto* late = NewLayer<AudioLayer>(*fDoc, "Late", Page(0));
    ASSERT_EQ(late->SetAudioFile(files.Sound("late.wav", "1-t/4", 1).c_str()), 0);
    late->SetTimingOffset(-19);
    const auto firstBufferAsExported = [&](int page, int frame) {
        PlixUtils::SetCurrentPage(fDoc.get(), page);
        fDoc->SetSelLayer(PlixUtils::GetPanel(Page(page), 0));
        fDoc->SetCurFrame(frame);
        fAudio.fFirstBuffer.clear();
        fPlayback.Toggle();
        const int start = fDoc->CurFrame();
        const std::vector<float> exported = MixSoundtrack(*fDoc, start, start, QK_AudioMixer::kSampleRate).value();
        fPlayback.Stop();
        const std::vector<float>& heard = fAudio.fFirstBuffer;
        ASSERT_EQ(heard.size(), 128u);
        size_t worst = 0;
        for (size_t sample = 0; sample < heard.size(); ++sample) {
            if (std::abs(heard[sample] - exported[sample]) > std::abs(heard[worst] - exported[worst]))
                worst = sample;
        }
        EXPECT_NEAR(heard[worst], exported[worst], 1e-5) << "sample " << worst;
    };
    {
        SCOPED_TRACE("from frame 30, the second page's sound some way in");
        firstBufferAsExported(1, 6);
    }
    SCOPED_TRACE("from frame 1, the first page's sound still to come at frame 20");
    firstBufferAsExported(0, 1);
}

// Followed frame by frame, playback sounds as the exported soundtrack does, sample for sample, whatever the sound's
// rate: both place a sound between two of its samples where the clock falls there. Playback placed it at the nearest of
// its own samples whenever it set its clock, up to half of one early or late, so that it jumped back and forth from
// frame to frame. The tone rises, so that a sample heard early or late differs; it outlasts its page.
TEST_F(PlaybackTest, FrameByFrameItSoundsAsTheExportDoes) {
    const MediaFiles files;
    const ScopedValue everyFrame(VexoGlobals::FrameSkipping, false);
    constexpr int kFrames = 36;
    for (const int rate : {8000, 22050, 44100, 48000}) {
        SCOPED_TRACE(rate);
        const std::string name = "tone" + std::to_string(rate) + ".wav";
        auto* sound = NewLayer<AudioLayer>(*fDoc, name.c_str(), Page(0));
        // Playback starts on the page that was shown when it last stopped.
        PlixUtils::SetCurrentPage(fDoc.get(), 0);
        fDoc->SetSelLayer(Panel());
        ASSERT_EQ(sound->SetAudioFile(files.Sound(name.c_str(), "0.5*sin(2*PI*440*t)+0.2*t", 1.2f, rate).c_str()), 0);
        fPlayback.Toggle();
        const std::vector<float> exported = MixSoundtrack(*fDoc, 1, kFrames, QK_AudioMixer::kSampleRate).value();
        const auto frameStart = [&](int frame) {
            return SampleAtTime(FrameStartSeconds(*fDoc, frame), 2, QK_AudioMixer::kSampleRate) / 2;
        };
        std::vector<float> played;
        for (int frame = 1; frame <= kFrames; ++frame) {
            const std::vector<float> samples = fAudio.Pull(frameStart(frame + 1) - frameStart(frame));
            played.insert(played.end(), samples.begin(), samples.end());
            fPlayback.Tick();
        }
        fPlayback.Stop();
        ASSERT_EQ(played.size(), exported.size());
        size_t worst = 0;
        for (size_t sample = 0; sample < played.size(); ++sample) {
            if (std::abs(played[sample] - exported[sample]) > std::abs(played[worst] - exported[worst]))
                worst = sample;
        }
        EXPECT_NEAR(played[worst], exported[worst], 1e-5) << "frame " << worst / 2 << " of the output";
        AsGroup(Page(0))->RemoveLayer(sound, true);
    }
}

// Layer scripts run while the story plays. One may delete layers and make others, which the allocator may give the
// memory of those that went: they are new layers all the same.
TEST_F(PlaybackTest, ANewLayerInTheStartLayersPlaceIsNotSelectedAtTheEnd) {
    fPlayback.Toggle();
    fClock.Advance(2 * kFrame);
    {
        LayerInPlace<GroupLayer, GroupLayer> newcomer(static_cast<GroupLayer*>(Panel()));
        fClock.Advance(3);
        ASSERT_FALSE(fPlayback.IsPlaying());
        EXPECT_NE(fDoc->SelLayer(), newcomer.get());
        fDoc->SetSelLayer(Page(0));
    }
}

TEST_F(PlaybackTest, ANewPageInTheShownOnesPlaceIsShown) {
    fPlayback.Toggle();
    fClock.Advance(2 * kFrame);
    const int shown = fPagesShown;
    {
        const QK_String name = Page(0)->Name();
        LayerInPlace<GroupLayer, GroupLayer> newcomer(static_cast<GroupLayer*>(Page(0)));
        newcomer->SetName(name);
        fClock.Advance(kFrame);
        EXPECT_EQ(fPagesShown, shown + 1);
        fPlayback.Toggle();
        fDoc->SetSelLayer(fDoc->Layer(0));
    }
}

}  // namespace
