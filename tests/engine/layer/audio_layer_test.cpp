#include <sndfile.h>

#include <algorithm>
#include <array>
#include <filesystem>
#include <latch>
#include <thread>

#include "engine/document/soundtrack.h"
#include "engine/render/vexo_export_format.h"
#include "engine/render/vexo_threaded_render_mgr.h"
#include "media/movie/movie_formats.h"
#include "media/movie/qk_movie_writer.h"
#include "tests/base/support/file_size_limit.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/media_scene.h"
#include "tests/support/run_program.h"

namespace {

using testing::ElementsAre;
using testing::FloatNear;
using testing::HasSubstr;

class Sound : public MediaScene {
protected:
    Sound() { fDoc.SetFps(10); }

    AudioLayer& AddSound(const char* name, const std::string& expression, float seconds = 1) {
        auto& layer = AddLayer<AudioLayer>();
        EXPECT_EQ(layer.SetAudioFile(fFiles.Sound(name, expression, seconds).c_str()), kResultOk);
        return layer;
    }

    /// Left and right, at a time of the mix of twenty frames (two seconds) from `firstFrame` on.
    std::vector<float> MixAt(float seconds, int firstFrame = 1) {
        EXPECT_TRUE(fDoc.ExportSoundtrack(fMix.c_str(), firstFrame, firstFrame + 19, 0, 16000));
        const QK_AudioExtractor mix(fMix.c_str());
        const float* frame = mix.Buffer() + mix.TimeToSample(seconds, true);
        return {frame[0], frame[1]};
    }

    static auto Is(float left, float right) { return ElementsAre(FloatNear(left, 0.002f), FloatNear(right, 0.002f)); }

    const std::string fMix = fFiles.Path("mix.wav");
};

TEST_F(Sound, FramesMapToMomentsOfTheSound) {
    AudioLayer& layer = AddSound("a.wav", "t/4", 2.5f);
    fDoc.SetFps(24);
    EXPECT_EQ(layer.LayerDuration(), 61);
    EXPECT_NEAR(layer.MaxAmplitude(), 0.62f, 0.01f);
    EXPECT_EQ(layer.FrameToAudioTime(0, 1), -1);

    layer.fJumpToFrame.SetValue(50, 7);
    EXPECT_EQ(layer.FrameToAudioTime(49, 1), 48);
    EXPECT_EQ(layer.FrameToAudioTime(51, 1), 8);

    // A loop plays the sound through its last frame, and then from its start, each frame once. The sound of 2.5
    // seconds fills 60 frames exactly, so the 61st begins it again.
    layer.SetAudioLooping(true);
    EXPECT_EQ(layer.FrameToAudioTime(51, 1), 50);
    EXPECT_EQ(layer.FrameToAudioTime(60, 1), 59);
    EXPECT_EQ(layer.FrameToAudioTime(61, 1), 0);
    EXPECT_EQ(layer.FrameToAudioTime(62, 1), 1);
    EXPECT_EQ(layer.FrameToAudioTime(61 + 60, 1), 0);
    layer.SetAudioLooping(false);
    layer.SetTimingOffset(-10);
    EXPECT_EQ(layer.FrameToAudioTime(73, 1), 62);
}

TEST_F(Sound, ASoundThatDoesNotLoadKeepsItsPathAndItsBlock) {
    auto& layer = AddLayer<AudioLayer>();
    EXPECT_EQ(layer.SetAudioFile(fFiles.Write("junk.wav", "no sound").c_str()), kResultReadFailed);
    EXPECT_EQ(layer.SetAudioFile(fFiles.Path("gone.wav").c_str()), kResultNotOpened);
    EXPECT_EQ(layer.LayerDuration(), -1);
    EXPECT_TRUE(layer.IsMissingMedia());
    layer.SetAudioText("say \"hello\"\nagain");
    layer.SetSpatialPositioning(true);
    layer.fAudioLevel.SetValue(5, 0.25f);

    const std::string text = DocumentText(fDoc);
    EXPECT_THAT(text, HasSubstr("gone.wav\"\n"));
    EXPECT_THAT(SavedText(layer), testing::EndsWith("\taudio_text \n\"say hello\nagain\"}\n"));
    EXPECT_EQ(SavedText(*Reloaded(fDoc)->Layer(0)), SavedText(layer));

    TextStream damaged(std::string("{ spatial_positioning"));
    EXPECT_FALSE(layer.Load(&damaged));
    EXPECT_THAT(std::string(damaged.ErrorMessage()), HasSubstr("In code file audiolayer, line 126."));
}

TEST_F(Sound, TheSoundtrackHasTheExactLengthOfItsFrames) {
    EXPECT_STREQ(QK_MixSoundtrack(&fDoc, 1, 30), "") << "there is no sound yet";
    AddSound("a.wav", "0.5*sin(1000*t)");
    fDoc.SetFps(24);
    for (const int format : {0, SF_FORMAT_OGG | SF_FORMAT_VORBIS}) {
        ASSERT_TRUE(fDoc.ExportSoundtrack(fMix.c_str(), 7, 55, format, 44100));
        EXPECT_EQ(RunProgram({"ffprobe", "-v", "error", "-show_entries", "stream=channels,duration_ts", "-of",
                              "csv=p=0", fMix})
                      .output,
                  "2,90038\n");
    }
    const QK_Path temporary = QK_MixSoundtrack(&fDoc, 1, 24);
    EXPECT_EQ(QK_AudioExtractor(temporary).NumFrames(), 44100);
    temporary.DeleteFile();
}

TEST_F(Sound, AMixHeldInMemoryWritesTheFileThatTheDocumentWrites) {
    EXPECT_TRUE(MixSoundtrack(fDoc, 1, 20, 44100).value().empty()) << "nothing to hear";
    EXPECT_FALSE(WriteSoundtrack(fFiles.Path("none.wav").c_str(), {}, 0, 44100));
    EXPECT_FALSE(std::filesystem::exists(fFiles.Path("none.wav")));

    // Long enough for several of the encoder's blocks, and moving so that a block out of place would show.
    AudioLayer& layer = AddSound("a.wav", "0.5*sin(1000*t)", 2);
    layer.SetSpatialPositioning(true);
    layer.fTranslation.SetValue(0, QK_Vector3(-1, 0, 0));
    layer.fTranslation.SetValue(20, QK_Vector3(1, 0, 0));
    for (const auto& [format, rate] : {std::pair{SF_FORMAT_WAV | SF_FORMAT_PCM_16, 11025},
                                       {SF_FORMAT_WAV | SF_FORMAT_PCM_16, 44100},
                                       {SF_FORMAT_OGG | SF_FORMAT_VORBIS, 44100}}) {
        SCOPED_TRACE(rate);
        const std::string byDocument = fFiles.Path("document.sound");
        const std::string fromMemory = fFiles.Path("memory.sound");
        ASSERT_TRUE(fDoc.ExportSoundtrack(byDocument.c_str(), 3, 19, format, rate));
        const std::vector<float> mix = MixSoundtrack(fDoc, 3, 19, rate).value();
        EXPECT_EQ(mix.size(), (size_t(rate) * 17 + 5) / 10 * 2) << "17 frames at 10 a second, rounded";
        ASSERT_TRUE(WriteSoundtrack(fromMemory.c_str(), mix, format, rate));
        if (format & SF_FORMAT_WAV) {
            EXPECT_EQ(ReadWholeFile(fromMemory), ReadWholeFile(byDocument));
        } else {
            // An Ogg stream takes a random serial number, so the sound is compared.
            const QK_AudioExtractor expected(byDocument.c_str()), actual(fromMemory.c_str());
            ASSERT_EQ(actual.NumFrames(), expected.NumFrames());
            EXPECT_TRUE(std::equal(actual.Buffer(), actual.Buffer() + actual.NumFrames() * 2, expected.Buffer()));
        }
    }
}

TEST_F(Sound, TheMixFollowsVolumePanVisibilityAndTime) {
    AudioLayer& first = AddSound("a.wav", "0.5");
    AudioLayer& second = AddSound("b.wav", "0.5");
    EXPECT_THAT(MixAt(0.5f), Is(0.75f, 0.75f));

    second.fVisibility.SetValue(4, false);
    first.SetSpatialPositioning(true);
    first.fTranslation.SetValue(0, QK_Vector3(1, 0, 0));
    EXPECT_THAT(MixAt(0.5f), Is(0.25f, 0.5f));
    first.fAudioLevel.SetValue(0, 3);
    EXPECT_THAT(MixAt(0.5f), Is(0.75f, 1)) << "too loud is clipped, and does not wrap around";

    first.SetVisible(false);
    AudioLayer& ramp = AddSound("c.wav", "t", 0.75f);
    ramp.SetTimingOffset(-5);
    EXPECT_THAT(MixAt(0.5f), Is(0, 0));
    // Layer frame 1, the document's frame 6, begins half a second in: the sound starts there, on its frame.
    EXPECT_THAT(MixAt(0.5f), Is(0, 0));
    EXPECT_THAT(MixAt(0.75f), Is(0.25f, 0.25f));
    EXPECT_THAT(MixAt(1.65f), Is(0, 0));
    ramp.SetAudioLooping(true);
    // Looping, it has begun again at layer frame 9, and so layer frame 12, the document's 17th, plays it from 0.3
    // seconds in.
    EXPECT_THAT(MixAt(1.65f), Is(0.35f, 0.35f));
}

// Each side of a stereo sound goes to its own, each with its pan's gain; a mono sound gives both sides its one channel.
TEST_F(Sound, EachSideOfAStereoSoundKeepsItsChannel) {
    for (const auto& [expression, left, right] : {std::tuple{"0.2|0.6", 0.1f, 0.6f}, {"0.2", 0.1f, 0.2f}}) {
        SCOPED_TRACE(expression);
        AudioLayer& sound = AddSound("a.wav", expression);
        sound.SetSpatialPositioning(true);
        sound.fTranslation.SetValue(0, QK_Vector3(1, 0, 0));
        EXPECT_THAT(MixAt(0.5f), Is(left, right));
        sound.SetVisible(false);
    }
}

// The first frame of a mix sounds as its layers are set there, as every later frame does: at their volume, pan and
// visibility, and from the moment of the sound that their loops and restarts have reached.
TEST_F(Sound, TheFirstFrameOfAMixSoundsAsItsLayersAreSetThere) {
    AudioLayer& quiet = AddSound("a.wav", "0.5", 3);
    quiet.fAudioLevel.SetValue(0, 0.25f);
    quiet.SetSpatialPositioning(true);
    quiet.fTranslation.SetValue(0, QK_Vector3(1, 0, 0));
    EXPECT_THAT(MixAt(0.05f), Is(0.0625f, 0.125f));
    EXPECT_THAT(MixAt(0.05f, 7), Is(0.0625f, 0.125f));
    quiet.fVisibility.SetValue(0, false);
    quiet.fVisibility.SetValue(2, true);
    EXPECT_THAT(MixAt(0.05f), Is(0, 0)) << "hidden on its first frame";
    EXPECT_THAT(MixAt(0.15f), Is(0.0625f, 0.125f));

    quiet.SetVisible(false);
    AudioLayer& ramp = AddSound("b.wav", "t", 0.75f);
    ramp.SetAudioLooping(true);
    const float looped = ramp.FrameToAudioTime(11, 0.1f);
    ASSERT_LT(looped, 0.5f);
    EXPECT_THAT(MixAt(0.05f, 11), Is(looped + 0.05f, looped + 0.05f)) << "the loop has begun again by frame 11";
    ramp.SetAudioLooping(false);
    ramp.fJumpToFrame.SetValue(8, 2);
    const float restarted = ramp.FrameToAudioTime(11, 0.1f);
    EXPECT_THAT(MixAt(0.05f, 11), Is(restarted + 0.05f, restarted + 0.05f)) << "restarted at frame 8";
}

// At some rates the first sample's moment, worked out from the frame's start, falls just short of it: the mix must
// not take that for the frame before, and play one of its samples from there.
TEST_F(Sound, AMixFromAFrameAfterTheFirstPlaysOnFromThatFrame) {
    AddSound("a.wav", "t/4", 2.5f);
    for (const auto& [fps, firstFrame] : {std::pair{25.0f, 30}, {29.97f, 2}, {23.976f, 50}}) {
        fDoc.SetFps(fps);
        ASSERT_TRUE(fDoc.ExportSoundtrack(fMix.c_str(), firstFrame, firstFrame + 1, 0, 16000));
        const QK_AudioExtractor mix(fMix.c_str());
        ASSERT_GT(mix.NumFrames(), 100);
        for (int i = 0; i < 100; ++i) {
            const float expected = (float(firstFrame - 1) / fps + float(i) / 16000) / 4;
            ASSERT_NEAR(mix.Buffer()[2 * i], expected, 0.002f) << fps << " fps from frame " << firstFrame << ", " << i;
        }
    }
}

// Minutes into a story, the time of a frame in the sound is coarser as a float than the tolerance that keeps a sound
// in step, which moved a sound that played on undisturbed back and forth by a sample: clicks.
TEST_F(Sound, ASoundPlaysOnUndisturbedForMinutes) {
    constexpr int kRate = 11025;  // The web page's lighter soundtrack, at which it came soonest.
    constexpr int kSeconds = 270;
    constexpr int kFps = 25;
    fDoc.SetFps(kFps);
    // Each sample tells where in the sound it lies.
    std::vector<int16_t> ramp(size_t{kRate} * kSeconds);
    for (size_t i = 0; i < ramp.size(); ++i)
        ramp[i] = int16_t(int(i % 1000) * 32 - 16000);
    const auto le = [](uint32_t value, int bytes) {
        std::string text;
        for (int byte = 0; byte < bytes; ++byte)
            text += char(value >> (8 * byte) & 0xff);
        return text;
    };
    const uint32_t dataBytes = uint32_t(ramp.size() * 2);
    const std::string wav = "RIFF" + le(36 + dataBytes, 4) + "WAVEfmt " + le(16, 4) + le(1, 2) + le(1, 2) +
                            le(kRate, 4) + le(kRate * 2, 4) + le(2, 2) + le(16, 2) + "data" + le(dataBytes, 4) +
                            std::string(reinterpret_cast<const char*>(ramp.data()), dataBytes);
    ASSERT_EQ(AddLayer<AudioLayer>().SetAudioFile(fFiles.Write("ramp.wav", wav).c_str()), kResultOk);

    const std::vector<float> mix = MixSoundtrack(fDoc, 1, kFps * kSeconds, kRate).value();
    ASSERT_EQ(mix.size(), ramp.size() * 2);
    size_t inStep = 0;
    while (inStep < ramp.size() && mix[2 * inStep] == ramp[inStep] / 32768.0f)
        ++inStep;
    EXPECT_EQ(inStep, ramp.size()) << "out of step " << inStep / kRate << " s in";
}

// As the window plays it: the movie's picture and its sound take twice as long.
TEST_F(Sound, AMovieSlowedDownSlowsItsSoundInTheMix) {
    ImageLayer& movie = AddImage(fFiles.NumberedMovie("a.mov", 10, 10, "aevalsrc=0.5:s=8000:d=1"));
    movie.SetMovieFps(5);
    ASSERT_EQ(movie.PlaybackRate(), 0.5f);
    fDoc.SetEndFrame(30);
    ASSERT_TRUE(fDoc.ExportSoundtrack(fMix.c_str(), 1, 30, 0, 8000));
    const QK_AudioExtractor mix(fMix.c_str());
    const auto at = [&](float seconds) { return mix.Buffer()[mix.TimeToSample(seconds, true)]; };
    EXPECT_NEAR(at(0.5f), 0.5f, 0.002f);
    EXPECT_NEAR(at(1.5f), 0.5f, 0.002f);
    EXPECT_EQ(at(2.5f), 0);
}

// A loop lasts as long as the movie plays: sped up, it looped after the sound's length at normal speed, so that its
// sound fell silent for as long again while the picture played on, and came back out of step.
TEST_F(Sound, AMovieSpedUpLoopsItsSoundWithItsPicture) {
    ImageLayer& movie = AddImage(fFiles.NumberedMovie("a.mov", 10, 10, "aevalsrc=0.5:s=8000:d=1"));
    movie.SetMovieFps(20);
    movie.SetMovieLooping(true);
    fDoc.SetEndFrame(30);
    EXPECT_EQ(movie.MovieDuration(), 6);
    ASSERT_TRUE(fDoc.ExportSoundtrack(fMix.c_str(), 1, 30, 0, 8000));
    const QK_AudioExtractor mix(fMix.c_str());
    for (const float seconds : {0.25f, 0.75f, 1.5f, 2.7f}) {
        SCOPED_TRACE(seconds);
        EXPECT_NEAR(mix.Buffer()[mix.TimeToSample(seconds, true)], 0.5f, 0.002f);
    }
}

TEST_F(Sound, AReadDocumentDecodesItsSoundsWhenTheyAreFirstAskedFor) {
    AddSound("a.wav", "t/4", 2.5f);
    AddLayer<AudioLayer>().SetAudioFile(fFiles.Write("junk.wav", "no sound").c_str());
    const std::vector<float> heard = MixSoundtrack(fDoc, 1, 20, 16000).value();
    const std::unique_ptr<VexoDoc> read = Reloaded(fDoc);
    auto& sound = static_cast<AudioLayer&>(*read->Layer(0));
    auto& junk = static_cast<AudioLayer&>(*read->Layer(1));

    // Workers that render copies of a document may all ask at once.
    std::vector<const QK_AudioExtractor*> asked(8);
    {
        std::vector<std::jthread> threads;
        for (auto& answer : asked)
            threads.emplace_back([&] { answer = sound.AudioData(); });
    }
    ASSERT_NE(asked[0], nullptr);
    EXPECT_EQ(std::ranges::count(asked, asked[0]), 8) << "one sound, decoded once";
    EXPECT_EQ(sound.LayerDuration(), 26);
    EXPECT_NEAR(sound.MaxAmplitude(), 0.62f, 0.01f);
    EXPECT_EQ(MixSoundtrack(*read, 1, 20, 16000).value(), heard);
    EXPECT_EQ(junk.AudioData(), nullptr);
    EXPECT_EQ(junk.LayerDuration(), -1);
    EXPECT_EQ(junk.GetAmplitude(0, 1), 0);
}

// A document that has just been read is rendered to a movie while it plays: the playback and the timeline may be the
// first to ask for its sounds while the render workers copy and draw it, one of them the document itself.
TEST_F(Sound, APlayingDocumentDecodesItsSoundsWhileItRendersToAMovie) {
    QK_InitMediaPlugins();
    AddSound("a.wav", "t/4", 2.5f);
    AddSound("b.wav", "0.5*sin(1000*t)", 1.5f);
    const std::unique_ptr<VexoDoc> read = Reloaded(fDoc);
    const auto& first = static_cast<const AudioLayer&>(*read->Layer(0));
    auto& second = static_cast<AudioLayer&>(*read->Layer(1));

    QK_BaseImage image(64, 48);
    const std::string movie = fFiles.Path("movie.mp4");
    VexoRenderOptions options;
    options.fDoc = read.get();
    options.fImage = &image;
    options.fStartFrame = 1;
    options.fEndFrame = 20;
    options.fExportFormat = VexoExportFormat::FromString("Preset|MP4 (H.264-AAC)");
    options.fOutputPath = movie.c_str();
    QK_MovieWriter writer;
    ASSERT_TRUE(writer.Open(movie.c_str(), 10, 20, &image, "Preset|MP4 (H.264-AAC)"));
    options.fMovieWriter = &writer;
    VexoThreadedRenderMgr manager;
    manager.LendDocument(true);
    manager.SetOptions(&options);

    std::array<const QK_AudioExtractor*, 2> played{};
    float loudest = 0;
    int duration = 0;
    {
        // What the playback hands its mixer, which then reads the samples on a thread of its own.
        std::jthread playback([&] {
            played = {first.AudioData(), second.AudioData()};
            if (played[1])
                loudest = played[1]->GetMaxAmplitude(0, 1.5f);
        });
        std::jthread timeline([&] { duration = second.LayerDuration(); });
        while (manager.Tick()) {
        }
    }
    EXPECT_STREQ(manager.Failure(), "");
    EXPECT_TRUE(writer.Close());
    EXPECT_GT(std::filesystem::file_size(movie), 0u);
    ASSERT_NE(played[0], nullptr);
    ASSERT_NE(played[1], nullptr);
    EXPECT_EQ(played[0], first.AudioData());
    EXPECT_EQ(played[1], second.AudioData());
    EXPECT_NEAR(played[0]->Duration(), 2.5, 0.01);
    EXPECT_NEAR(loudest, 0.5f, 0.01f);
    EXPECT_EQ(duration, 16);
    EXPECT_NEAR(first.GetMaxAmplitude(2, 0.5f), 0.62f, 0.01f);
}

TEST_F(Sound, CopiesReadSideBySideShareTheSoundTheyFirstAskFor) {
    AudioLayer& original = AddSound("a.wav", "t/4", 60);
    // Each worker reads its own copy, and asks for the sound on its own thread; no layer holds it before.
    std::vector<std::unique_ptr<VexoDoc>> copies;
    for (int i = 0; i < 6; ++i)
        copies.push_back(Reloaded(fDoc));
    original.SetAudioFile("");
    std::vector<const QK_AudioExtractor*> asked(copies.size());
    {
        std::latch start(std::ptrdiff_t(copies.size()));
        std::vector<std::jthread> threads;
        for (size_t i = 0; i < copies.size(); ++i)
            threads.emplace_back([&, i] {
                start.arrive_and_wait();
                asked[i] = static_cast<AudioLayer&>(*copies[i]->Layer(0)).AudioData();
            });
    }
    ASSERT_NE(asked[0], nullptr);
    EXPECT_EQ(std::ranges::count(asked, asked[0]), std::ptrdiff_t(asked.size())) << "one sound, decoded once";
}

TEST_F(Sound, AFullDiskFailsAndLeavesTheOldSoundtrack) {
    AddSound("a.wav", "0.5");
    fFiles.Write("mix.wav", "old");
    const FileSizeLimit limit(4096);
    EXPECT_FALSE(fDoc.ExportSoundtrack(fMix.c_str(), 1, 20, 0, 44100));
    EXPECT_EQ(ReadWholeFile(fMix), "old");
}

}  // namespace
