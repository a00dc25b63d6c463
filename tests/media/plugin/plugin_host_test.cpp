#include "media/audio/qk_audio_extractor.h"
#include "media/movie/media_plugin_video_reader.h"
#include "media/plugin/b_media_plugin.h"
#include "media/plugin/b_media_preset_file.h"
#include "media/support/b_library_module.h"
#include "tests/media/movie/movie_test.h"
#include "tests/support/project_paths.h"

namespace {

class PluginHost : public MovieTest {
protected:
    PluginHost() { EXPECT_EQ(BMediaPlugin::LoadPlugins(nullptr, BuildPath("tests/plugins").c_str(), 0), 1); }

    std::string Bundle(const std::string& name, const std::string& library) {
        fDir.Write(name + ".pmp/Contents/Linux/" + name + ".so", library);
        return fDir.Path(name + ".pmp");
    }
};

}  // namespace

TEST_F(PluginHost, DropsBundlesThatDoNotWork) {
    const std::string library = ReadWholeFile(BuildPath("tests/plugins/Fake.pmp/Contents/Linux/Fake.so"));
    BLibraryModule broken(Bundle("Broken", "no library").c_str());
    EXPECT_EQ(broken.LoadLib(), -1);
    EXPECT_EQ(broken.InitLib(), -1);
    {
        BLibraryModule failing(Bundle("Failing", library).c_str());
        EXPECT_EQ(failing.LoadLib(), 0);
        EXPECT_EQ(failing.InitLib(), 7);
        EXPECT_EQ(failing.Plugin(0), nullptr);
    }
    Bundle("Unversioned", library);

    const long presets = BMediaPlugin::AvailableOutputPresets().Count();
    EXPECT_EQ(BMediaPlugin::LoadPlugins(nullptr, fDir.Path().c_str(), 0), 0);
    EXPECT_EQ(BMediaPlugin::AvailableOutputPresets().Count(), presets);
}

TEST_F(PluginHost, MakesSenseOfWhatAnOddPluginDelivers) {
    const std::string path = fDir.Write("fake.mov", "-");
    ASSERT_TRUE(fReader.Open(path.c_str()));
    EXPECT_EQ(fReader.GetNumFrames(), 1);
    EXPECT_EQ(fReader.GetFps(), 1);
    const QK_BaseImage image(3, 3);
    ASSERT_TRUE(fReader.ReadFrame(5, image));
    EXPECT_EQ(image.PixelPtr(1, 0)[0], 255);
    EXPECT_EQ(image.PixelPtr(1, 0)[1], 20);
    EXPECT_EQ(image.PixelPtr(1, 1)[1], 10);
    EXPECT_EQ(image.PixelPtr(2, 2)[0], 0);

    const QK_AudioExtractor sound(path.c_str());
    EXPECT_EQ(sound.Duration(), 3);
    EXPECT_NEAR(sound.GetAmplitude(0, 2), 0.5, 0.001);
    EXPECT_EQ(sound.GetAmplitude(2, 1), 0);

    MediaPluginVideoReader wide;
    EXPECT_FALSE(wide.Open(fDir.Write("wide fake.mov", "-").c_str()));
    EXPECT_EQ(ErrorCode(wide.GetError()), 6503);
}

TEST_F(PluginHost, AHiddenPresetIsUsableButNotListed) {
    QK_StringList names;
    QK_GetWritablePresetNames(&names);
    EXPECT_FALSE(names.Contains("hidden fake"));
    EXPECT_STREQ(QK_GetPresetExtension("hidden fake"), "one");
    EXPECT_FALSE(WriteNumberedMovie(fWriter, fDir.Path("fake.one"), "Preset|hidden fake", 16, 16, 1));
    EXPECT_EQ(ErrorCode(fWriter.GetError()), 6606);
}

TEST(MediaPresets, EachKeepsItsOwnAttributes) {
    BMediaPresetFile file("presets.xml");
    const auto add = [&](const char* name, const char* size, const char* bitrate) {
        const char* general[] = {"name", name, "valueless", nullptr};
        const char* video[] = {"Size", size, nullptr};
        const char* audio[] = {"bitrate", bitrate, nullptr};
        file.StartElement("MediaPreset", general);
        file.StartElement("video", video);
        file.StoreElement("video");
        file.StartElement("audio", audio);
        file.StoreElement("MediaPreset");
    };
    const struct {
        const char *name, *size, *bitrateText;
        unsigned long width, bitrate;
    } cases[] = {
        {"A", "1280x720", "128kbps", 1280, 128000},
        {"B", "1280 x 720", "128 Kbps", 0, 0},
        {"C", "", "2500", 0, 2500},
    };
    for (const auto& test : cases)
        add(test.name, test.size, test.bitrateText);

    ASSERT_EQ(file.Presets().Count(), 3);
    for (int index = 0; const BMediaPreset& preset : file.Presets()) {
        const auto& test = cases[index++];
        unsigned long width, height, bitrate;
        EXPECT_EQ(preset.Name(), test.name);
        EXPECT_EQ(preset.GetVideoSize(&width, &height), test.width > 0);
        EXPECT_EQ(width, test.width);
        EXPECT_EQ(preset.GetAudioBitrate(&bitrate), test.bitrate > 0);
        EXPECT_EQ(bitrate, test.bitrate);
    }
}
