#include "engine/html/html_export.h"

#include <gmock/gmock.h>
#include <rapidjson/document.h>

#include <cerrno>
#include <chrono>
#include <cstdlib>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <iostream>
#include <set>
#include <sstream>

#include "base/io/qk_file_stream.h"
#include "base/io/qk_mem_stream.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_point.h"
#include "engine/mesh/m_shape.h"
#include "engine/mesh/shape_builder.h"
#include "engine/render/render_job.h"
#include "engine/story/playback_timing.h"
#include "engine/story/plix_utils.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_io.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/media_scene.h"
#include "tests/engine/support/rigged_arm.h"
#include "tests/support/counted_allocations.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::HasSubstr;
using testing::Not;

constexpr const char* kHostileText = "Tab\there, line\nbreak, \"quoted\" it's C:\\dir </script> ../../up";

std::string ReadFile(const std::string& path) {
    std::ifstream file(path);
    std::stringstream text;
    text << file.rdbuf();
    return text.str();
}

/// The JSON text inside the script's quoted string, as a browser reads that string.
std::string DocumentJSON(const std::string& script) {
    const std::string opening = "var docStr = '";
    const size_t start = script.find(opening);
    std::string json;
    bool escaped = false;
    for (size_t at = start == std::string::npos ? script.size() : start + opening.size(); at < script.size(); ++at) {
        const char byte = script[at];
        if (escaped) {
            if (byte != '\n')  // A backslash before a line break continues the string.
                json += byte;
            escaped = false;
        } else if (byte == '\\') {
            escaped = true;
        } else if (byte == '\'' || byte == '\n') {
            return byte == '\'' ? json : "";
        } else {
            json += byte;
        }
    }
    return "";
}

class HTMLExportTest : public testing::Test {
protected:
    HTMLExportTest() { QK_ImageIo::InitImageLoader(); }

    /// Exports the document into the folder "site"; the page's text goes into fPage.
    bool Export(QK_Message options = {}) {
        std::filesystem::create_directories(fFolder);
        QK_MemStream page;
        page.OpenWrite();
        options.Set("htmlFolderPath", fFolder.c_str());
        const PlaybackTiming timing(*fDoc);
        HTMLExport exporter(&page, fDoc.get(), &options);
        const bool written = exporter.ExportHTML();
        fFailure = exporter.FailureText().Std();
        fPage.assign(page.RawData(), size_t(page.FileSize()));
        fScript = std::filesystem::path(fFolder) / "scripts" / (std::string(options.GetString("projName")) + ".js");
        return written;
    }

    rapidjson::Document Script() const {
        rapidjson::Document json;
        json.Parse(DocumentJSON(ReadFile(fScript)).c_str());
        EXPECT_FALSE(json.HasParseError()) << ReadFile(fScript);
        return json;
    }

    MediaFiles fFiles;
    std::unique_ptr<VexoDoc> fDoc = NewStory(2);
    VexoLayer* fFirstPage = PlixUtils::GetPage(fDoc.get(), 0);
    std::string fFolder = fFiles.Path("site");
    std::string fPage;
    std::string fFailure;
    std::filesystem::path fScript;
};

TEST_F(HTMLExportTest, TheScriptHoldsJSONWhateverTheTextsAndPanels) {
    // A panel whose outline has no shape writes nothing, and a hidden layer is left out: neither leaves a comma.
    VexoLayer* panel = PlixUtils::GetPanel(fFirstPage, 0);
    PlixUtils::PanelMesh(panel)->DeleteShape(0);
    NewBoxLayer(*fDoc, "Hidden", 0.2f, 0.2f, fFirstPage)->SetVisible(false);
    VexoLayer* box = NewBoxLayer(*fDoc, "It's C:\\ </script> ../up", 0.2f, 0.2f, fFirstPage);
    box->Metadata()->Set("html_export_click_action", kHostileText);
    PlixUtils::SetBackgroundAudio(fDoc.get(), fFiles.Sound("tone.wav", "sin(440*t)", 1).c_str());
    fDoc->SetName("A <b>&</b> story.plix");

    ASSERT_TRUE(Export());
    EXPECT_THAT(fPage, HasSubstr("<title>Panelvia - A &lt;b&gt;&amp;&lt;/b&gt; story</title>"));
    const rapidjson::Document json = Script();
    ASSERT_TRUE(json.IsObject());
    const auto& pages = json["layers"][0]["layers"];
    ASSERT_EQ(pages.Size(), 2u);
    const auto& firstPage = pages[0]["layers"];
    ASSERT_EQ(firstPage.Size(), 2u);  // the panel and the box
    EXPECT_EQ(firstPage[0]["layers"].Size(), 0u);
    EXPECT_STREQ(firstPage[1]["name"].GetString(), "It's C:\\ </script> ../up");
    EXPECT_STREQ(firstPage[1]["htmlClickAction"].GetString(), kHostileText);

    // Every sound that the script names was written, and the formats keep their order, though written side by side.
    int sounds = 0;
    std::vector<std::string> background;
    for (const auto& member : json.GetObject()) {
        const std::string key = member.name.GetString();
        if (key.starts_with("backgroundAudio_") || key.starts_with("soundtrack_")) {
            EXPECT_TRUE(std::filesystem::exists(fFolder + "/" + member.value.GetString())) << key;
            ++sounds;
        }
        if (key.starts_with("backgroundAudio_"))
            background.push_back(key);
    }
    EXPECT_GE(sounds, 2);
    EXPECT_THAT(background, testing::ElementsAre("backgroundAudio_wav_lo", "backgroundAudio_wav_hi",
                                                 "backgroundAudio_mp4", "backgroundAudio_ogg"));
    EXPECT_TRUE(json["backgroundAudio"].GetBool());
}

/// Where the sound library cannot be loaded, as when the Vorbis library that it needs is broken, the export fails and
/// says why, naming the sound file. The test runs again in a program of its own that finds the broken library first.
TEST_F(HTMLExportTest, ASoundWrittenWithoutTheSoundLibrarySaysWhyItFailed) {
    constexpr const char* kSoundVariable = "PANELVIA_TEST_SOUND";
    if (const char* sound = std::getenv(kSoundVariable)) {
        PlixUtils::SetBackgroundAudio(fDoc.get(), sound);
        EXPECT_FALSE(Export());
        EXPECT_THAT(fFailure, testing::EndsWith("backgroundaudio_lo.wav: The sound library could not be loaded."));
        return;
    }
    const TempDir scratch;
    const std::string broken =
        std::filesystem::path(scratch.Write("broken/libvorbisenc.so.2", "not a library")).parent_path();
    const testing::TestInfo& test = *testing::UnitTest::GetInstance()->current_test_info();
    const ProgramResult result =
        RunProgram({"env", "LD_LIBRARY_PATH=" + broken,
                    std::string(kSoundVariable) + "=" + fFiles.Sound("tone.wav", "sin(440*t)", 1),
                    "TMPDIR=" + scratch.Path(), std::filesystem::read_symlink("/proc/self/exe").string(),
                    std::string("--gtest_filter=") + test.test_suite_name() + "." + test.name()});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, testing::HasSubstr("[  PASSED  ] 1 test"));
}

TEST_F(HTMLExportTest, ThePageLinksThePlayerInItsFolderOrOverHTTPS) {
    struct Case {
        const char* fServer;
        bool fForPortal;
        bool fWidget;
        const char* fPlayer;
    };
    const Case cases[] = {
        {"", false, false, "\"pvplayer/panelvia.js\""},
        {"players.example", false, false, "\"https://players.example/js/pvplayer/1.3/panelvia.js\""},
        {"players.example", true, false, "\"//players.example/js/pvplayer/1.3/panelvia.js\""},
        {"players.example", true, true, "\"pvplayer/panelvia.js\""},
        {"a\"b", false, false, "\"https://a&quot;b/js/pvplayer/1.3/panelvia.js\""},
    };
    for (const Case& test : cases) {
        QK_Message options;
        options.Set("playerServer", test.fServer);
        options.Set("exportForPortal", test.fForPortal);
        options.Set("iBooksWidget", test.fWidget);
        ASSERT_TRUE(Export(options));
        EXPECT_THAT(fPage, HasSubstr(std::string("<script src=") + test.fPlayer)) << test.fServer;
        EXPECT_THAT(fPage, Not(HasSubstr("http:")));
    }
}

TEST_F(HTMLExportTest, AnExportFailsWhenAFileCannotBeWritten) {
    NewBoxLayer(*fDoc, "Art", 0.2f, 0.2f, fFirstPage);
    for (const char* blocked : {"scripts", "images"}) {
        std::filesystem::remove_all(fFolder);
        std::filesystem::create_directories(fFolder);
        std::ofstream(fFolder + "/" + blocked) << "a file where a folder would go";
        EXPECT_FALSE(Export()) << blocked;
        // The script's folder is named by the exporter's failed file; a picture by the text that says why.
        if (std::string_view(blocked) == "images") {
            EXPECT_THAT(fFailure, HasSubstr(fFolder + "/images/"));
        }
    }
    std::filesystem::remove_all(fFolder);
    EXPECT_TRUE(Export());
}

// The player loops the background sound's file, so the file lasts as long as the sound: a tone of one second, 24
// frames at 24 a second, or one that ends within its 25th frame, and not a frame of silence more.
TEST_F(HTMLExportTest, TheBackgroundSoundsFileEndsWithTheSound) {
    fDoc->SetFps(24);
    for (const auto& [seconds, frames] : {std::pair(1.0f, 24), {1.02f, 25}}) {
        SCOPED_TRACE(seconds);
        PlixUtils::SetBackgroundAudio(fDoc.get(), fFiles.Sound("tone.wav", "sin(880*t)/4", seconds).c_str());
        std::filesystem::remove_all(fFolder);
        ASSERT_TRUE(Export());
        for (const char* file : {"backgroundaudio_hi.wav", "backgroundaudio_lo.wav", "backgroundaudio.ogg"}) {
            const std::string duration = RunProgram({"ffprobe", "-v", "error", "-show_entries", "format=duration",
                                                     "-of", "csv=p=0", fFolder + "/audio/" + file})
                                             .output;
            EXPECT_NEAR(std::atof(duration.c_str()), frames / 24.0, 0.002) << file;
        }
    }
}

// A WAV file may claim any rate. At one sample a second, a small file is a day of background sound: its mix at 44.1 kHz
// would take 30 GB, which ran the program out of memory, and could not be written as a WAV. The export says so.
TEST_F(HTMLExportTest, ASoundOfDaysIsNotMixedAndTheExportSaysWhy) {
    PlixUtils::SetBackgroundAudio(fDoc.get(), fFiles.Sound("slow.wav", "sin(t)/4", 86400, 1).c_str());
    std::filesystem::remove_all(fFolder);
    EXPECT_FALSE(Export());
    EXPECT_THAT(fFailure, HasSubstr("backgroundaudio_hi.wav: " + std::string(std::strerror(EFBIG))));
}

// Memory runs out for the threads that encode the files of a sound, as for the long sound of a long story: the export
// fails saying so, where the program used to end. It runs in a child, so that the program's end shows as a failure.
TEST_F(HTMLExportTest, ASoundWhoseEncodersRunOutOfMemoryFailsTheExportSayingSo) {
    PlixUtils::SetBackgroundAudio(fDoc.get(), fFiles.Sound("tone.wav", "sin(440*t)/4", 1).c_str());
    GTEST_FLAG_SET(death_test_style, "threadsafe");
    EXPECT_EXIT(
        {
            bool failed = false;
            {
                const MemoryForThisThreadOnly refused;
                failed = !Export();
            }
            std::cerr << fFailure << "\n";
            std::exit(failed ? 0 : 1);
        },
        testing::ExitedWithCode(0), MemoryFailureText().Buffer());
}

TEST_F(HTMLExportTest, APictureOfVectorArtShowsItAsItIsNow) {
    VexoLayer* art = NewBoxLayer(*fDoc, "Art", 0.5f, 0.5f, fFirstPage);
    M_Shape& shape = *art->VectorMesh()->GetShape(0);
    shape.fMyStyle.fFillCol.SetValue(0, kRed);
    ASSERT_EQ(art->CacheLayerImage(0, 16, 64, true), 0);  // as the edit view keeps it
    shape.fMyStyle.fFillCol.SetValue(0, kBlue);

    ASSERT_TRUE(Export());
    QK_BaseImage picture;
    ASSERT_EQ(QK_ImageIo::LoadImage((fFolder + "/images/vector1.png").c_str(), &picture), 0);
    EXPECT_THAT(ColorAt(picture, picture.Width() / 2, picture.Height() / 2), IsNearColor(kBlue, 2));
    EXPECT_FALSE(art->fCachedImage.IsValid());
}

TEST_F(HTMLExportTest, ArtDrawnAfterTheFirstFrameIsInItsPicture) {
    // A ball and its path, drawn at frame 17 as a drawing tool makes shapes: transparent until that frame.
    constexpr int kDrawnAt = 17;
    auto* art = static_cast<MeshLayer*>(NewLayer(*fDoc, LT_VECTOR, "Ball", fFirstPage));
    M_Mesh& mesh = *art->VectorMesh();
    mesh.AddLonePoint({-0.1f, -0.1f}, kDrawnAt);
    for (const QK_Vector2 corner : {QK_Vector2(0.1f, -0.1f), {0.1f, 0.1f}, {-0.1f, 0.1f}, {-0.1f, -0.1f}})
        mesh.AppendPoint(corner, kDrawnAt);
    mesh.WeldPoints(mesh.GetNumPoints() - 1, 0, kDrawnAt);
    mesh.SelectAll();
    ShapeRequest request;
    request.frame = kDrawnAt;
    ASSERT_GE(art->CreateShape(request), 0);
    fDoc->SetCurFrame(0);

    ASSERT_TRUE(Export());
    QK_BaseImage picture;
    ASSERT_EQ(QK_ImageIo::LoadImage((fFolder + "/images/vector1.png").c_str(), &picture), 0);
    EXPECT_FALSE(QK_ImageOps::IsImageTransparent(picture));
    EXPECT_EQ(ColorAt(picture, picture.Width() / 2, picture.Height() / 2).a, 255);
}

TEST_F(HTMLExportTest, ItNamesTheLayersWhoseArtTheirPictureHoldsStill) {
    const auto keyed = [](VexoLayer* layer) {
        M_Point& corner = *layer->VectorMesh()->GetPoint(0);
        corner.SetPos(corner.fPos + QK_Vector2(0.1f, 0), 12);
        return layer;
    };
    const auto recoloured = [](VexoLayer* layer) {
        layer->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(12, kBlue);
        return layer;
    };
    keyed(NewBoxLayer(*fDoc, "Waving", 0.2f, 0.2f, fFirstPage));
    recoloured(NewBoxLayer(*fDoc, "Blushing", 0.2f, 0.2f, fFirstPage));
    NewBoxLayer(*fDoc, "Still", 0.2f, 0.2f, fFirstPage)->fTranslation.SetValue(12, {0.5f, 0, 0});
    keyed(NewBoxLayer(*fDoc, "Hidden", 0.2f, 0.2f, fFirstPage))->SetVisible(false);
    // The player has no physics: a body that falls is held still, and one that stays put shows as it is.
    auto* world = NewLayer<GroupLayer>(*fDoc, "World", fFirstPage);
    world->EnablePhysics(0, true);
    NewBoxLayer(*fDoc, "Falling", 0.2f, 0.2f, world);
    NewBoxLayer(*fDoc, "Floor", 0.2f, 0.2f, world)->fPhysicsOptions.fStaticBody = true;
    PlixUtils::SetCurrentPage(fDoc.get(), 0);
    AddRiggedArm(*fDoc);  // The elbow bends the arm, which the player cannot.
    QK_Message options;
    std::filesystem::create_directories(fFolder);
    QK_MemStream page;
    page.OpenWrite();
    options.Set("htmlFolderPath", fFolder.c_str());
    HTMLExport exporter(&page, fDoc.get(), &options);
    ASSERT_TRUE(exporter.ExportHTML());
    std::vector<std::string> names;
    for (int i = 0; i < exporter.StillLayers().Count(); ++i)
        names.emplace_back(exporter.StillLayers()[i]);
    std::ranges::sort(names);
    EXPECT_THAT(names, testing::ElementsAre("Arm", "Blushing", "Falling", "Waving"));
    EXPECT_EQ(options.GetPtr("stillLayers"), nullptr);
}

// A layer whose effects are keyed to change gets a picture for each frame from their first key to their last at which
// it looks otherwise than at the frame before. One whose keys hold one value, or that keys the settings of an effect it
// never switches on, gets none, and nor does one whose effects change over more frames than pictures are made for: the
// page shows it without some of its effects, and says so.
TEST_F(HTMLExportTest, LayersWhoseEffectsChangeGetAPictureForEachFrameWhereTheyLookOtherwise) {
    const struct {
        const char* name;
        std::function<void(VexoLayer&)> keyEffects;
        std::vector<int> pictured;
    } layers[] = {
        {"Tinted",
         [](VexoLayer& layer) {
             layer.fLayerColorOn.SetValue(0, true);
             layer.fLayerColor.SetValue(3, rgb_color{255, 0, 0, 200});
         },
         {0, 1, 2, 3}},
        {"Outlined", [](VexoLayer& layer) { layer.fLayerOutline.SetValue(12, true); }, {0, 12}},
        {"Shaded",
         [](VexoLayer& layer) {
             layer.fLayerShading.SetValue(0, true);
             layer.fShadingOffset.SetValue(2, 0.05f);
         },
         {0, 1, 2}},
        {"Steady",
         [](VexoLayer& layer) {
             layer.fLayerShadow.SetValue(0, true);
             layer.fLayerShadow.SetValue(12, true);
         },
         {}},
        {"Unshadowed", [](VexoLayer& layer) { layer.fShadowAngle.SetValue(12, 1); }, {}},
        {"Slow", [](VexoLayer& layer) { layer.fThreshold.SetValue(1000, 0.5f); }, {}},
    };
    for (const auto& [name, keyEffects, pictured] : layers) {
        VexoLayer* layer = NewBoxLayer(*fDoc, name, 0.2f, 0.2f, fFirstPage);
        layer->SetAnimatedLayerEffects(true);
        keyEffects(*layer);
    }
    QK_StringList withoutSomeEffects;
    QK_Message options;
    const PlaybackTiming timing(*fDoc);
    std::filesystem::create_directories(fFolder);
    QK_FileStream page;
    ASSERT_EQ(page.OpenReplacement((fFolder + "/index.html").c_str()), kResultOk);
    options.Set("htmlFolderPath", fFolder.c_str());
    HTMLExport exporter(&page, fDoc.get(), &options);
    ASSERT_TRUE(exporter.ExportHTML());
    fScript = std::filesystem::path(fFolder) / "scripts" / (std::string(options.GetString("projName")) + ".js");
    const rapidjson::Document json = Script();
    const auto& written = json["layers"][0]["layers"][0]["layers"];
    for (const auto& [name, keyEffects, pictured] : layers) {
        SCOPED_TRACE(name);
        const auto* object = std::find_if(written.Begin(), written.End(), [&](const auto& layer) {
            return std::string_view(layer["name"].GetString()) == name;
        });
        ASSERT_NE(object, written.End());
        std::vector<int> frames;
        if (object->HasMember("framePictures")) {
            for (const auto& picture : (*object)["framePictures"].GetArray()) {
                frames.push_back(picture["frame"].GetInt());
                EXPECT_TRUE(std::filesystem::exists(fFolder + "/" + picture["imgSrc"].GetString()));
            }
        }
        EXPECT_EQ(frames, pictured);
    }
    std::vector<std::string> names;
    for (int i = 0; i < exporter.LayersWithoutSomeEffects().Count(); ++i)
        names.emplace_back(exporter.LayersWithoutSomeEffects()[i]);
    EXPECT_THAT(names, testing::ElementsAre("Slow"));
}

TEST_F(HTMLExportTest, LayersShareAPictureOnlyWhenTheyShowTheSamePixels) {
    const std::string source = fFiles.Quadrants("photo.png");
    QK_StringList sources;
    QK_StringList destinations;
    QK_Message options;
    options.SetPtr("imageSourceList", &sources);
    options.SetPtr("imageDestinationList", &destinations);
    // The first two show the file as it is; each of the others changes its pixels in its own way.
    const std::function<void(ImageLayer&)> edits[] = {
        [](ImageLayer&) {},
        [](ImageLayer&) {},
        [](ImageLayer& layer) { layer.fLayerShadow.SetValue(0, true); },
        [](ImageLayer& layer) {
            layer.AddMaskingPoint({-0.2f, 0.2f}, 10, false);
        },
        [](ImageLayer& layer) { layer.SetToonEffect(true, 0, 0, 0, 256, 0, 0, 0); },
        [](ImageLayer& layer) { layer.Metadata()->Set("ssImageOrientation", 5); },
    };
    for (const auto& edit : edits) {
        auto* layer = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, "Photo", fFirstPage));
        layer->SetSourceImage(source.c_str());
        layer->UnloadImage();
        edit(*layer);
    }
    ASSERT_TRUE(Export(options));
    const rapidjson::Document json = Script();
    const auto& layers = json["layers"][0]["layers"][0]["layers"];
    ASSERT_EQ(layers.Size(), 1 + std::size(edits));
    std::set<std::string> named;
    for (unsigned index = 1; index < layers.Size(); ++index)
        named.insert(layers[index]["imgSrc"].GetString());
    EXPECT_STREQ(layers[1]["imgSrc"].GetString(), layers[2]["imgSrc"].GetString());
    EXPECT_EQ(named.size(), std::size(edits) - 1);
    int files = 0;
    for (const auto& entry : std::filesystem::directory_iterator(fFolder + "/images"))
        files += entry.path().filename().string().starts_with("Photo");
    EXPECT_EQ(files, std::size(edits) - 1);
}

/// An export takes away what the scripts of the exports before it name, and the scripts, only where they are files of
/// its own folders that nobody changed since: a script in a folder of the user's may name anything, or only look
/// like one of the export's.
TEST_F(HTMLExportTest, AnEarlierScriptTakesAwayOnlyTheExportsOwnUnchangedFiles) {
    const std::string opening =
        "'use strict';\n\nvar _old = {};\n\nqk.AddLoadEvent(function()\n{\n\nvar docStr = '{\\\n";
    const std::string names[] = {
        "images/gone.png", "images/changed.png",   "../outside.png",  "images/../../outside.png",
        "css/look.css",    "audio/soundtrack.ogg", "images/link.png", "images/It\\'s%20gone.png",
        "images/.."};
    std::string script = opening;
    for (const std::string& name : names)
        script += "\"imgSrc\":\"" + name + "\",\\\n";
    script += "\"soundtrack_ogg\":\"audio/soundtrack.ogg\",\\\n\"name\":\"images/named.png\",\\\n";
    const std::string kept[] = {"images/changed.png", "css/look.css",     "images/named.png",
                                "images/fake.png",    "scripts/_fake.js", "images/link.png"};
    const std::string gone[] = {"images/gone.png", "images/gone_small.png", "audio/soundtrack.ogg",
                                "images/It's gone.png", "scripts/_old.js"};
    for (const std::string& file : {kept[0], kept[1], kept[2], gone[0], gone[1], gone[2], gone[3]})
        fFiles.Write("site/" + file, "a file");
    fFiles.Write("outside.png", "the user's");
    fFiles.Write("site/scripts/_fake.js", "var _fake = {}; \"imgSrc\":\"images/fake.png\"");
    fFiles.Write("site/images/fake.png", "the user's");
    std::filesystem::create_symlink(fFiles.Path("outside.png"), fFolder + "/images/link.png");
    fFiles.Write("site/scripts/_old.js", script);
    const auto now = std::filesystem::file_time_type::clock::now();
    for (const std::string& file : {gone[0], gone[2], gone[3], std::string("images/fake.png"), kept[1]})
        std::filesystem::last_write_time(fFolder + "/" + file, now - std::chrono::seconds(100));
    std::filesystem::last_write_time(fFolder + "/" + gone[1], now - std::chrono::seconds(50));
    std::filesystem::last_write_time(fFolder + "/scripts/_old.js", now);
    std::filesystem::last_write_time(fFolder + "/" + kept[0], now + std::chrono::seconds(100));

    QK_FileStream page;
    ASSERT_EQ(page.OpenReplacement((fFolder + "/index.html").c_str()), kResultOk);
    QK_Message options;
    options.Set("htmlFolderPath", fFolder.c_str());
    HTMLExport exporter(&page, fDoc.get(), &options);
    ASSERT_TRUE(exporter.ExportHTML() && page.Commit());
    exporter.RemoveEarlierExports();
    for (const std::string& file : kept)
        EXPECT_TRUE(std::filesystem::exists(std::filesystem::symlink_status(fFolder + "/" + file))) << file;
    EXPECT_TRUE(std::filesystem::exists(fFiles.Path("outside.png")));
    for (const std::string& file : gone)
        EXPECT_FALSE(std::filesystem::exists(fFolder + "/" + file)) << file;
}

}  // namespace
