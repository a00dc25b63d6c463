/*
 * Drives the recording window, its level meter and two audio dialogs without real sound hardware.
 * ToneSource stands in for the audio system and delivers a whole second of sine to the recorder
 * inside Start, so a take is complete as soon as recording has begun. Tests send the window its
 * command codes, then read the saved file back and look at its format, length, frequency and
 * samples. Whether a take was added to the project is seen from the ImportSound messages that the
 * fake host collects.
 */
#include "app/dialogs/audio_recording_wnd.h"

#include <gtest/gtest.h>
#include <sndfile.h>

#include <algorithm>
#include <cmath>
#include <numbers>
#include <sstream>
#include <vector>

#include "app/dialogs/audio_file_dialogs.h"
#include "app/dialogs/audio_level_view.h"
#include "app/messages.h"
#include "base/io/qk_path.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/audio/audio_layer.h"
#include "gui/widgets/qk_slider.h"
#include "media/audio/audio_system.h"
#include "tests/app/support/fake_app_host.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/found.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kRate = 44100;
constexpr int kFarDevice = 45;

/// Input devices that play a tone into the recorder as soon as it starts, or refuse to start.
class ToneSource : public AudioSystem {
public:
    // Fills exactly one second of sound, which is why a saved take is expected to have kRate
    // frames. The source installs itself as the audio system, and its destructor leaves none of
    // these sources installed, not even one it had displaced.
    explicit ToneSource(float frequency, float level = 0.5f) {
        for (int frame = 0; frame < kRate; ++frame)
            fTone.push_back(level * std::sin(2 * std::numbers::pi_v<float> * frequency * float(frame) / kRate));
        AudioSystem::Replace(this);
    }
    ~ToneSource() override { AudioSystem::Replace(nullptr); }

    std::unique_ptr<AudioStream> Open(AudioStreamSetup setup) override {
        return std::make_unique<Stream>(std::move(setup), *this);
    }
    std::vector<AudioInputDevice> InputDevices() const override { return {{0, "Microphone"}, {kFarDevice, "Far"}}; }
    int DefaultInputDevice() const override { return 0; }
    int InputSampleRate(int) const override { return kRate; }

    bool fStarts = true;

private:
    struct Stream : AudioStream {
        Stream(AudioStreamSetup setup, const ToneSource& source) : fSetup(std::move(setup)), fSource(source) {}
        bool Start() override {
            // The flag is read through the source at each start, so a test can change it after the
            // window exists. A refused start delivers no samples.
            if (fSource.fStarts)
                fSetup.record(fSource.fTone.data(), int(fSource.fTone.size()));
            return fSource.fStarts;
        }
        void Stop() override {}

        AudioStreamSetup fSetup;
        const ToneSource& fSource;
    };

    std::vector<float> fTone;
};

struct WaveFile {
    std::vector<float> samples;
    // libsndfile expects the format field to be zero when a file is opened for reading, hence the
    // braces.
    SF_INFO info{};
};

// The buffer has room for one float per frame, so this suits mono files. If the file cannot be
// opened, the samples stay empty.
WaveFile Read(const std::string& path) {
    WaveFile wave;
    if (SNDFILE* file = sf_open(path.c_str(), SFM_READ, &wave.info)) {
        wave.samples.resize(size_t(wave.info.frames));
        sf_readf_float(file, wave.samples.data(), wave.info.frames);
        sf_close(file);
    }
    return wave;
}

/// From the rising zero crossings of the middle half, away from the ends where the shifter settles.
double Frequency(const std::vector<float>& samples, int rate) {
    const size_t first = samples.size() / 4;
    const size_t last = 3 * samples.size() / 4;
    std::vector<double> crossings;
    for (size_t index = first; index < last; ++index)
        if (samples[index - 1] < 0 && samples[index] >= 0)
            crossings.push_back(double(index - 1) + samples[index - 1] / (samples[index - 1] - samples[index]));
    if (crossings.size() < 2)
        return 0;
    return rate * double(crossings.size() - 1) / (crossings.back() - crossings.front());
}

class AudioRecording : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        fDoc.SetFps(24);
        fDoc.SetPath(fFolder.Path("Story.plix").c_str());
        // The chosen device is static and outlives the window, so it is reset before each test to
        // keep an earlier choice from leaking in.
        AudioRecordingWnd::fCurrentInputDevice = -1;
        fWindow = new AudioRecordingWnd(nullptr);
    }

    void Send(int code, const std::string& path = "") {
        QK_Message message(code);
        if (!path.empty())
            message.Set("path", path.c_str());
        fWindow->HandleMessage(&message);
    }

    /// Records a take, pitches it by `steps` and adds it to the project as `name` in the test's folder.
    std::string SaveTake(int steps, const char* name) {
        // The same code starts and stops a recording, so it is sent twice.
        Send(AudioRecordingWnd::kRecord);
        Send(AudioRecordingWnd::kRecord);
        fWindow->Controls()->fPitch->SetValue(steps);
        const std::string path = fFolder.Path(name);
        Send(AudioRecordingWnd::kAddToProject, path);
        return path;
    }

    // The host's messages are not cleared, so the paths of earlier saves in the same test are
    // listed as well, oldest first.
    std::vector<std::string> ImportedPaths() {
        std::vector<std::string> paths;
        for (const QK_Message& message : fHost.fMessages)
            if (message.fWhat == Msg::ImportSound)
                paths.push_back(message.GetString("path"));
        return paths;
    }

    TempDir fFolder;
    VexoDoc fDoc;
    FakeAppHost fHost{&fDoc};
    // Installed while the fixture is constructed, so it is in place before SetUp creates the
    // window.
    ToneSource fTone{440};
    AudioRecordingWnd* fWindow = nullptr;
};

TEST_F(AudioRecording, EightStepsUpSaveTheTakeAnOctaveHigherAtItsLength) {
    SaveScreenshot(fWindow, "audio_recording");
    Send(AudioRecordingWnd::kRecord);
    EXPECT_TRUE(fWindow->IsRecording());
    Send(AudioRecordingWnd::kRecord);
    ASSERT_FALSE(fWindow->IsRecording());
    fWindow->Controls()->fPitch->SetValue(8);

    const std::string path = fFolder.Path("Take.aiff");
    Send(AudioRecordingWnd::kAddToProject, path);
    EXPECT_EQ(ImportedPaths(), std::vector<std::string>{path});
    const WaveFile wave = Read(path);
    EXPECT_EQ(wave.info.format, SF_FORMAT_WAV | SF_FORMAT_PCM_16) << "WAV, whatever the name says";
    EXPECT_EQ(wave.info.samplerate, kRate);
    // The frame count stays that of the take: the pitch changes, but not the duration.
    EXPECT_EQ(wave.info.frames, kRate);
    EXPECT_NEAR(Frequency(wave.samples, kRate), 880, 880 * 0.01);

    // The shift starts from the recorded take, not from the last result: eight steps down from 440
    // Hz give 220, whereas lowering the raised tone would give 440.
    fWindow->Controls()->fPitch->SetValue(-8);
    Send(AudioRecordingWnd::kAddToProject, path);
    EXPECT_NEAR(Frequency(Read(path).samples, kRate), 220, 220 * 0.01);
}

TEST_F(AudioRecording, ATakeLouderThanFullScaleIsSavedAtFullScale) {
    // A device may deliver samples beyond full scale, as a microphone turned up past its range does: the file holds
    // them at full scale, each of its own sign, at every pitch.
    const ToneSource loud(440, 3);
    for (const int steps : {0, 8}) {
        SCOPED_TRACE(steps);
        const std::string path = SaveTake(steps, "Loud.wav");
        const WaveFile wave = Read(path);
        ASSERT_EQ(wave.info.frames, kRate);
        int full = 0;
        int wrapped = 0;
        for (size_t at = 1; at < wave.samples.size(); ++at) {
            // At three times full scale, a sine is beyond 0.99 for nearly four fifths of the time,
            // so a quarter of the samples is a lenient bound. A sample that overflowed to the
            // opposite sign would show up below as a jump of nearly 2.
            full += std::abs(wave.samples[at]) > 0.99f;
            // The tone climbs or falls by less than a tenth of full scale from one sample to the next.
            wrapped += std::abs(wave.samples[at] - wave.samples[at - 1]) > 0.5f;
        }
        EXPECT_GT(full, kRate / 4);
        EXPECT_EQ(wrapped, 0);
    }
}

TEST_F(AudioRecording, EverySampleOfTheTakeIsSavedAsItsOwn16BitStep) {
    // Above half scale a sample may not come out one step lower than the take holds: at 0.9 most of the tone is there.
    // The file is read as another program reads it, with Python's wave.
    constexpr const char* kSamples = R"(import array, sys, wave
with wave.open(sys.argv[1]) as take:
    samples = array.array("h", take.readframes(take.getnframes()))
if sys.byteorder == "big":
    samples.byteswap()
print(" ".join(map(str, samples))))";
    const ToneSource loud(440, 0.9f);
    for (const int steps : {0, 8}) {
        SCOPED_TRACE(steps);
        const std::string path = SaveTake(steps, "Steps.wav");
        const ProgramResult read = RunProgram({"python3", "-c", kSamples, path});
        ASSERT_EQ(read.status, 0);
        const QK_AudioExtractor& take = fWindow->PlaybackSound();
        std::istringstream words(read.output);
        int saved = 0;
        int count = 0;
        int differing = 0;
        for (; words >> saved; ++count) {
            // Stops before the buffer is read past its end, should the file hold more samples than
            // the take. A file with fewer is caught by the count after the loop.
            ASSERT_LT(count, int(take.NumSamples()));
            // For example, 0.9 becomes 29491.2 and is stored as 29491. A full 1.0 would be 32768,
            // one more than 16 bits can hold, so it is limited to 32767, while -1.0 fits as
            // -32768.
            const long step = std::lrint(std::clamp(take.Buffer()[count] * 32768.0f, -32768.0f, 32767.0f));
            differing += saved != step;
        }
        EXPECT_EQ(count, int(take.NumSamples()));
        EXPECT_EQ(differing, 0);
    }
}

TEST_F(AudioRecording, AFileThatCannotBeWrittenIsNotAdded) {
    Send(AudioRecordingWnd::kRecord);
    Send(AudioRecordingWnd::kRecord);
    // The parent folder is missing, so opening the file fails; the project must then not be told
    // to import it.
    const std::string path = fFolder.Path("No such folder/Take.wav");
    Send(AudioRecordingWnd::kAddToProject, path);
    EXPECT_TRUE(ImportedPaths().empty());
    EXPECT_FALSE(QK_Path(path).FileExists());
}

TEST_F(AudioRecording, ARecorderThatCannotStartLeavesTheWindowIdleAndTheLastTakeAsItWas) {
    fTone.fStarts = false;
    Send(AudioRecordingWnd::kRecord);
    EXPECT_FALSE(fWindow->IsRecording());
    // There is no take yet, so this must leave the window idle.
    Send(AudioRecordingWnd::kAddToProject, fFolder.Path("Take.wav"));
    EXPECT_FALSE(fWindow->IsRecording());

    fTone.fStarts = true;
    Send(AudioRecordingWnd::kRecord);
    Send(AudioRecordingWnd::kRecord);
    // The device went away between two takes: Play and Add To Project still have the first.
    fTone.fStarts = false;
    Send(AudioRecordingWnd::kRecord);
    EXPECT_FALSE(fWindow->IsRecording());
    const std::string path = fFolder.Path("Kept.wav");
    Send(AudioRecordingWnd::kAddToProject, path);
    EXPECT_EQ(Last(ImportedPaths()), path);
    EXPECT_EQ(Read(path).info.frames, kRate);
}

TEST_F(AudioRecording, EveryListedDeviceCanBeChosen) {
    EXPECT_EQ(AudioRecordingWnd::fCurrentInputDevice, 0);
    // The code carries the device's id, not its place in the list: Far is second in the list but
    // has id 45, so confusing the two would fail here.
    Send(AudioRecordingWnd::kFirstDevice + kFarDevice);
    EXPECT_EQ(AudioRecordingWnd::fCurrentInputDevice, kFarDevice);
    // The take went with the old device.
    Send(AudioRecordingWnd::kAddToProject, fFolder.Path("Take.wav"));
    EXPECT_TRUE(ImportedPaths().empty());
}

TEST(AudioLevelView, BarsFollowALogarithmicScale) {
    constexpr int kLeft = 0;
    constexpr int kRight = 255;
    EXPECT_EQ(AudioLevelView::BarRight(kLeft, kRight, 1), kRight);
    // A tenth of full scale costs 191 of the 255 pixels, about three quarters of the width. At
    // that rate the bar shrinks to nothing at a level near 0.046, so 0.04 already sits at the left
    // edge. Zero and negative levels have no logarithm and end there too.
    EXPECT_EQ(AudioLevelView::BarRight(kLeft, kRight, 0.1f), kRight - 191);
    EXPECT_EQ(AudioLevelView::BarRight(kLeft, kRight, 0.04f), kLeft);
    EXPECT_EQ(AudioLevelView::BarRight(kLeft, kRight, 0), kLeft);
    EXPECT_EQ(AudioLevelView::BarRight(kLeft, kRight, -1), kLeft);
}

}  // namespace

namespace {

using AudioDialogs = GuiTest;

TEST_F(AudioDialogs, ANameIsNeededAndTheLevelIsKeyedWithinItsRange) {
    QK_String name;
    auto* naming = new NameAudioFileDlog(name, nullptr);
    naming->DoModeless(false);
    AwaitWindow(naming->DialogWnd());
    SaveScreenshot(naming->DialogWnd(), "name_audio_file_dialog");
    EXPECT_FALSE(naming->ValidateData()) << "an empty name";
    naming->DismissDialog();

    VexoDoc doc;
    auto* layer = static_cast<AudioLayer*>(doc.AddLayer(std::make_unique<AudioLayer>()));
    // The dialog is given only the document, so the layer has to be selected and the frame set
    // before it opens.
    doc.SetSelLayer(layer);
    doc.SetCurFrame(5);
    layer->fAudioLevel.SetValue(layer->DocToLayerFrame(5), 2000);
    auto* level = new AudioLevelDlog(&doc, nullptr);
    level->DoModeless(false);
    AwaitWindow(level->DialogWnd());
    SaveScreenshot(level->DialogWnd(), "audio_level_dialog");
    // The level of 2000 is refused, and what is then written back is the upper bound of 1000.
    EXPECT_FALSE(level->ValidateData());
    level->UpdateData(true);
    EXPECT_EQ(layer->fAudioLevel.GetValue(layer->DocToLayerFrame(5)), 1000);
    level->DismissDialog();

    // The field shows 0.1235; left alone, the level stays as it was.
    layer->fAudioLevel.SetValue(layer->DocToLayerFrame(5), 0.123456f);
    auto* untouched = new AudioLevelDlog(&doc, nullptr);
    untouched->DoModeless(false);
    ASSERT_TRUE(untouched->ValidateData());
    untouched->UpdateData(true);
    // Compared exactly, because a level read back from the rounded text would be 0.1235.
    EXPECT_EQ(layer->fAudioLevel.GetValue(layer->DocToLayerFrame(5)), 0.123456f);
    untouched->DismissDialog();
    Settle();
}

}  // namespace
