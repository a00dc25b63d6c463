// Plays an exported story in headless Chromium and compares what the web player draws with the engine's renders.

#include <gmock/gmock.h>

#include <array>
#include <cmath>
#include <csignal>
#include <cstring>
#include <filesystem>
#include <fstream>
#include <functional>
#include <future>
#include <map>
#include <optional>
#include <span>
#include <sstream>

#include "base/io/qk_file_stream.h"
#include "base/math/qk_matrix.h"
#include "base/util/scope_guard.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/html/html_export.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/switch/transition.h"
#include "engine/layer/text/qk_word_balloon.h"
#include "engine/layer/text/text_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_point.h"
#include "engine/mesh/m_shape.h"
#include "engine/render/render_to_image.h"
#include "engine/skeleton/bone.h"
#include "engine/skeleton/skeleton.h"
#include "engine/story/panel_shape.h"
#include "engine/story/playback_timing.h"
#include "engine/story/plix_utils.h"
#include "engine/story/story_settings.h"
#include "engine/vexo_globals.h"
#include "gfx/image/pixel32.h"
#include "gfx/image/qk_image_ops.h"
#include "media/image/qk_image_io.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/media_scene.h"
#include "tests/engine/support/mesh_fixtures.h"
#include "tests/engine/support/rigged_arm.h"
#include "tests/engine/support/vector_scene.h"
#include "tests/gfx/support/test_images.h"
#include "tests/media/support/exif_block.h"
#include "tests/support/project_paths.h"
#include "tests/support/run_program.h"
#include "tests/support/temp_dir.h"

namespace {

using testing::AllOf;
using testing::Contains;
using testing::HasSubstr;
using testing::Not;

constexpr int kWidth = 320;
constexpr int kHeight = 240;

/// A story of `pages` pages at the player's size, to be saved in `files` under `name`.
std::unique_ptr<VexoDoc> PlayerSizedStory(MediaFiles& files, const char* name, int pages = 1) {
    std::unique_ptr<VexoDoc> doc = NewStory(pages);
    doc->SetShape(kWidth, kHeight);
    doc->SetPath(files.Path(name).c_str());
    return doc;
}

/// Makes `doc` the size of the player's canvas, on a background of one colour, as the file `name` of `files`.
void SetUpPlainDoc(VexoDoc& doc, MediaFiles& files, const char* name, rgb_color background) {
    doc.SetShape(kWidth, kHeight);
    doc.SetBackCol(background);
    doc.SetPath(files.Path(name).c_str());
}

/// A hard red shadow, `offset` to the layer's right.
void ThrowRedShadow(VexoLayer& layer, float offset) {
    layer.fLayerShadow.SetValue(0, true);
    layer.fShadowAngle.SetValue(0, 0);
    layer.fShadowOffset.SetValue(0, offset);
    layer.fShadowBlur.SetValue(0, 0);
    layer.fShadowColor.SetValue(0, rgb_color{255, 0, 0, 255});
}

// Three pages of 48, 24 and 36 frames, which start at frames 1, 49 and 73. The first cross-fades into the second.
constexpr int kSecondPage = 49;
constexpr int kThirdPage = 73;
constexpr int kPausePoint = 21;  // where the camera of the first page waits for the reader
constexpr int kWipeFrames = 6;   // of the second page's wipe into the third

/// A name that could break a script string, its JSON, the page or a file's path.
constexpr const char* kHostileName = "Quote\" it's \\ tab\there </script> ../../escaped\nnext";

/// What the driver saw of the page: the results of its steps, console messages and requests, one a line.
struct PlayedPage {
    int status = -1;
    std::vector<std::string> results;
    std::vector<std::string> console;
    std::vector<std::string> requests;
    std::string failure;
};

/// A smooth picture, so that the browser's sampling and ours hardly differ.
QK_BaseImage Photograph(int width, int height) {
    QK_BaseImage image;
    image.Initialize(width, height, 32);
    for (int y = 0; y < height; ++y) {
        auto* row = reinterpret_cast<Pixel32*>(image.RowPtr(y));
        for (int x = 0; x < width; ++x)
            row[x] = Pixel32::FromColor({uint8_t(60 + 180 * x / width), uint8_t(200 - 150 * y / height),
                                         uint8_t(120 + 60 * std::sin(float(x + y) / 15)), 255});
    }
    return image;
}

/// Exports the document into `folder` with the player beside it, as the program does. True when all was written.
bool ExportSite(VexoDoc& doc, const std::string& folder, QK_Message options = {},
                std::vector<std::string>* withoutSomeEffects = nullptr) {
    std::filesystem::create_directories(folder);
    QK_FileStream page;
    if (page.OpenReplacement((folder + "/index.html").c_str()) != kResultOk)
        return false;
    options.Set("htmlFolderPath", folder.c_str());
    options.Set("appName", "Panelvia");
    options.Set("appVersion", "1.3");
    HTMLExport exporter(&page, &doc, &options);
    const bool written = exporter.ExportHTML() && page.Commit();
    if (written)
        exporter.RemoveEarlierExports();
    for (int index = 0; withoutSomeEffects && index < exporter.LayersWithoutSomeEffects().Count(); ++index)
        withoutSomeEffects->emplace_back(exporter.LayersWithoutSomeEffects()[index]);
    std::filesystem::copy(SourcePath("resources/pvplayer"), folder + "/pvplayer",
                          std::filesystem::copy_options::recursive);
    return written;
}

class WebPlayer : public testing::Test {
protected:
    static void SetUpTestSuite() {
        QK_ImageIo::InitImageLoader();
        gStory = new Story;
    }
    static void TearDownTestSuite() {
        delete gStory;
        gStory = nullptr;
    }

    /// Builds the story, renders frames of it with the engine and exports it, all once for the suite.
    struct Story {
        Story() {
            WriteBalloon();
            fDoc = NewStory(3);
            fDoc->SetShape(kWidth, kHeight);
            fDoc->SetBackCol({40, 40, 60, 255});
            fDoc->SetPath(fFiles.Path("story.plix").c_str());
            fDoc->SetName("Story </script> & co.plix");
            BuildFirstPage(*PlixUtils::GetPage(fDoc.get(), 0));
            BuildSecondPage(*PlixUtils::GetPage(fDoc.get(), 1));
            BuildThirdPage(*PlixUtils::GetPage(fDoc.get(), 2));
            PlixUtils::SetBackgroundAudio(fDoc.get(), fFiles.Sound("tone.wav", "sin(880*t)/4", 1).c_str());

            const PlaybackTiming timing(*fDoc);
            for (const int frame : kComparedFrames) {
                QK_BaseImage& image = fRenders[frame];
                EXPECT_EQ(RenderSingleFrameToImage(fDoc.get(), frame, &image, kWidth, false), 0);
            }
            Export();
        }

        /// A round balloon with room for a line of text.
        static void WriteBalloon() {
            VexoDoc balloon;
            auto& art = *static_cast<MeshLayer*>(NewLayer(balloon, LT_VECTOR, "Balloon"));
            AddDisc(art, {}, 1, rgb_color{250, 250, 235, 255}, 0.04f);
            art.fMesh.SelectNone();
            AddCurveThrough(art.fMesh, {{-0.7f, -0.35f}, {0.7f, -0.35f}, {0.7f, 0.35f}, {-0.7f, 0.35f}}, true)
                .SelectCurvePoints();
            art.fMesh.AddGroup("Text Region");
            const QK_Path folder = QK_WordBalloon::BalloonsDir(false);
            folder.CreateDirs();
            balloon.SetPath(folder.Child("Round.zphr"));
            EXPECT_EQ(balloon.Save(""), kResultOk);
        }

        void BuildFirstPage(VexoLayer& page) {
            PlixUtils::SetPageDuration(&page, 48);
            page.Metadata()->Set(kTransitionKey, 100);
            VexoLayer* panel = PlixUtils::GetPanel(&page, 0);
            auto* photo = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, "Photo", panel));
            photo->SetSourceImage(fFiles.Picture("photo.png", Photograph(240, 180)).c_str());
            photo->fScale.SetValue(0, {1.6f, 1.6f, 1});
            photo->fRotationZ.SetValue(0, 0.2f);

            auto& group = static_cast<GroupLayer&>(page);
            group.fCameraTrack.SetValue(0, {0, 0, 3.7321f});
            group.fCameraTrack.SetValue(40, {0.4f, -0.2f, 3.7321f});
            group.fCameraTrack.SetValue(kPausePoint - 1, group.fCameraTrack.GetValue(kPausePoint - 1));
            InterpSetting pause;
            group.fCameraTrack.GetKeyInterp(kPausePoint - 1, pause);
            pause.hold = kPausePointHold;
            group.fCameraTrack.SetKeyInterp(kPausePoint - 1, pause);
            group.fCameraZoom.SetValue(40, 2.4f);
        }

        void BuildSecondPage(VexoLayer& page) {
            PlixUtils::SetPageDuration(&page, 24);
            VexoLayer* art = NewBoxLayer(*fDoc, "Art", 0.6f, 0.4f, &page);
            M_Shape& shape = *art->VectorMesh()->GetShape(0);
            shape.fMyStyle.fFillCol.SetValue(0, rgb_color{230, 160, 30, 255});
            shape.fMyStyle.fLineWidth = 0.02f;
            art->fTranslation.SetValue(0, {0.7f, 0.45f, 0});
            art->fRotationZ.SetValue(0, 0.3f);
            art->fRotationZ.SetValue(20, 0.9f);
            art->Metadata()->Set("html_export_click_action", "scene:next");

            // A limb that its bone swings.
            VexoLayer* rig = NewLayer(*fDoc, LT_BONE, "Rig", &page);
            M_Bone& bone = *rig->Skeleton()->AddBone(0);
            bone.fAnimPos.SetValue(0, {-0.8f, 0.3f});
            bone.fLength = 0.5f;
            bone.fAnimAngle.SetValue(20, 0.8f);
            auto* limb = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, "Limb", rig));
            limb->SetSourceImage(fFiles.Picture("limb.png", Photograph(60, 20)).c_str());
            limb->fScale.SetValue(0, {0.4f, 0.4f, 1});
            limb->fTranslation.SetValue(0, {-0.55f, 0.3f, 0});
            limb->SetLayerParentBone(0);

            auto* words = static_cast<TextLayer*>(NewLayer(*fDoc, LT_TEXT, "Words", &page));
            InsertTextParams params = words->TextParams();
            params.fText = "Hello";
            params.fFontName = "DejaVu Sans Bold";
            params.fBalloonStyle = "Round";
            words->SetTextParams(&params);
            words->fTranslation.SetValue(0, {-0.5f, -0.5f, 0});
            words->SetName("Words");
            words->Metadata()->Set("html_export_click_action", "trigger:Spinner");
            PlixUtils::SetPageEnding(&page, 1);  // pause at its end, before it wipes to the next page
            page.Metadata()->Set(kTransitionKey, 103);
            page.Metadata()->Set(kTransitionDurationKey, kWipeFrames);

            // It turns only once the words are clicked.
            VexoLayer* spinner = NewBoxLayer(*fDoc, "Spinner", 0.2f, 0.2f, &page);
            spinner->fTranslation.SetValue(0, {0.2f, -0.5f, 0});
            // It turns after the compared frames, where the player still holds it and the engine does not.
            spinner->fRotationZ.SetValue(20, 0);
            spinner->fRotationZ.SetValue(22, 1.5f);
            spinner->Metadata()->Set("html_delayed_animation", true);
        }

        void BuildThirdPage(VexoLayer& page) {
            PlixUtils::SetPageDuration(&page, 36);
            PlixUtils::SetPageEnding(&page, 2);  // loop
            VexoLayer* panel = PlixUtils::GetPanel(&page, 0);
            auto* photo = static_cast<ImageLayer*>(NewLayer(*fDoc, LT_IMAGE, kHostileName, panel));
            photo->SetSourceImage(fFiles.Picture("other.png", Photograph(100, 100)).c_str());
            photo->Metadata()->Set("html_export_click_action", "javascript:window.hacked = true");
            VexoLayer* art = NewBoxLayer(*fDoc, kHostileName, 0.3f, 0.3f, &page);
            art->fTranslation.SetValue(0, {-0.9f, 0.5f, 0});
            art->Metadata()->Set("html_export_click_action", (std::string("scene:") + kHostileName).c_str());
        }

        void Export() {
            fFolder = fFiles.Path("site");
            EXPECT_TRUE(ExportSite(*fDoc, fFolder));
            if (const char* folder = std::getenv("PANELVIA_DUMP_IMAGES"))
                std::filesystem::copy(
                    fFolder, std::string(folder) + "/site",
                    std::filesystem::copy_options::recursive | std::filesystem::copy_options::overwrite_existing);
        }

        static constexpr int kComparedFrames[] = {1, 12, 30, 43, 56, 64, 69, 90};
        MediaFiles fFiles;
        // Where the balloon styles of the user are.
        const ScopedValue<QK_Path> fEditableFiles{VexoGlobals::EditableFilesDir, QK_Path(fFiles.Path("settings"))};
        std::unique_ptr<VexoDoc> fDoc;
        std::map<int, QK_BaseImage> fRenders;
        std::string fFolder;
    };

    static PlayedPage Play(const std::vector<std::string>& steps) {
        std::vector<std::string> command = {"python3", SourcePath("tests/engine/support/play_page.py")};
        command.insert(command.end(), steps.begin(), steps.end());
        const ProgramResult result = RunProgram(command);
        PlayedPage played;
        played.status = result.status;
        std::istringstream lines(result.output);
        for (std::string line; std::getline(lines, line);) {
            const auto take = [&](const char* lead, std::vector<std::string>& into) {
                if (!line.starts_with(lead))
                    return false;
                into.push_back(line.substr(std::strlen(lead)));
                return true;
            };
            if (!take("result ", played.results) && !take("console ", played.console) &&
                !take("request ", played.requests) && line.starts_with("failed "))
                played.failure = line;
        }
        return played;
    }

    static std::string PageAt(const char* query = "") { return "file://" + gStory->fFolder + "/index.html" + query; }

    static std::string View(const std::string& expression) { return "eval:qk.views[0]." + expression; }

    static Story* gStory;
};

WebPlayer::Story* WebPlayer::gStory = nullptr;

/// The share of pixels whose channels all lie within `tolerance`, and the mean difference of all channels.
struct Likeness {
    double fNearShare = 0;
    double fMeanDifference = 255;
};

Likeness Compare(const QK_BaseImage& a, const QK_BaseImage& b, int tolerance) {
    if (a.Width() != b.Width() || a.Height() != b.Height())
        return {};
    int64_t near = 0;
    int64_t total = 0;
    for (int y = 0; y < a.Height(); ++y) {
        for (int x = 0; x < a.Width(); ++x) {
            const rgb_color p = ColorAt(a, x, y);
            const rgb_color q = ColorAt(b, x, y);
            const int r = std::abs(p.r - q.r), g = std::abs(p.g - q.g), bl = std::abs(p.b - q.b);
            near += std::max({r, g, bl}) <= tolerance;
            total += r + g + bl;
        }
    }
    const double pixels = double(a.Width()) * a.Height();
    return {double(near) / pixels, double(total) / (3 * pixels)};
}

TEST_F(WebPlayer, EveryComparedFrameLooksAsTheEngineRendersIt) {
    for (const auto& [frame, render] : gStory->fRenders) {
        const std::string shot = gStory->fFiles.Path("played_" + std::to_string(frame) + ".png");
        const PlayedPage played =
            Play({"open:" + PageAt(("?frame=" + std::to_string(frame)).c_str()), View("frame"), "canvas:" + shot});
        ASSERT_EQ(played.status, 0) << played.failure;
        EXPECT_EQ(played.results.at(0), std::to_string(frame));
        EXPECT_THAT(played.console, testing::IsEmpty()) << frame;

        QK_BaseImage canvas;
        ASSERT_EQ(QK_ImageIo::LoadImage(shot.c_str(), &canvas), 0);
        const Likeness likeness = Compare(canvas, render, 24);
        EXPECT_GT(likeness.fNearShare, 0.975) << "frame " << frame;
        EXPECT_LT(likeness.fMeanDifference, 2.5) << "frame " << frame;
        if (const char* folder = std::getenv("PANELVIA_DUMP_IMAGES")) {
            QK_ImageIo::SaveImage((std::string(folder) + "/engine_" + std::to_string(frame) + ".png").c_str(), &render,
                                  QK_ImageIo::Format_PNG, 100);
            std::filesystem::copy_file(shot, std::string(folder) + "/player_" + std::to_string(frame) + ".png",
                                       std::filesystem::copy_options::overwrite_existing);
        }
    }
}

TEST_F(WebPlayer, TheStoryLoadsQuietlyFromItsOwnFolder) {
    const PlayedPage played =
        Play({"open:" + PageAt(), "eval:document.title", View("pages.length"), View("doc.backgroundAudio !== null"),
              View("doc.layers[0].layers[2].layers[0].layers[1].name"),
              View("doc.layers[0].layers[2].layers[1].clickAction")});
    ASSERT_EQ(played.status, 0) << played.failure;
    EXPECT_EQ(played.results.at(0), R"("Panelvia - Story </script> & co")");
    EXPECT_EQ(played.results.at(1), "3");
    EXPECT_EQ(played.results.at(2), "true");
    // The name comes through whole.
    EXPECT_EQ(played.results.at(3), R"("Quote it's \\ tab\there </script> ../../escaped")");
    EXPECT_EQ(played.results.at(4), R"("scene:Quote\" it's \\ tab\there </script> ../../escaped\nnext")");
    EXPECT_THAT(played.console, testing::IsEmpty());
    ASSERT_THAT(played.requests, Not(testing::IsEmpty()));
    for (const std::string& request : played.requests)
        EXPECT_TRUE(request.starts_with("file://" + gStory->fFolder + "/")) << request;
    EXPECT_THAT(played.requests, Contains(HasSubstr("/audio/backgroundaudio")));

    // The hostile name made its files in the folder of pictures, and nowhere else.
    int named = 0;
    for (const auto& entry : std::filesystem::recursive_directory_iterator(gStory->fFiles.Path(""))) {
        if (entry.path().filename().string().find("escaped") == std::string::npos)
            continue;
        EXPECT_EQ(entry.path().parent_path().string(), gStory->fFolder + "/images");
        ++named;
    }
    EXPECT_GE(named, 1);
}

TEST_F(WebPlayer, ItWaitsAtThePausePointAndGoesOnAtAClick) {
    const PlayedPage played =
        Play({"open:" + PageAt(), "button:PVPlay", "wait:!qk.views[0].playing", View("frame"), View("pausedAtPoint"),
              "click:10,10", "wait:qk.views[0].frame > 23", View("playing")});
    ASSERT_EQ(played.status, 0) << played.failure;
    EXPECT_EQ(played.results.at(0), std::to_string(kPausePoint));
    EXPECT_EQ(played.results.at(1), "true");
    EXPECT_EQ(played.results.at(2), "true");
}

TEST_F(WebPlayer, APageThatPausesAtItsEndGoesOnAtAClick) {
    const PlayedPage played = Play({"open:" + PageAt("?frame=62"), "key: ", "wait:!qk.views[0].playing", View("frame"),
                                    "click:10,10", "wait:qk.views[0].frame >= " + std::to_string(kThirdPage)});
    ASSERT_EQ(played.status, 0) << played.failure;
    EXPECT_EQ(played.results.at(0), std::to_string(kThirdPage - kWipeFrames - 1));
}

TEST_F(WebPlayer, ALoopingPageStartsAgainAtItsEnd) {
    const PlayedPage played = Play({"open:" + PageAt("?frame=100"), "key: ", "wait:qk.views[0].frame < 100",
                                    View("frame >= " + std::to_string(kThirdPage)), View("playing")});
    ASSERT_EQ(played.status, 0) << played.failure;
    EXPECT_EQ(played.results, (std::vector<std::string>{"true", "true"}));
}

TEST_F(WebPlayer, ADelayedLayerWaitsForItsTrigger) {
    const std::string spinner = "doc.layers[0].layers[1].layers.find((layer) => layer.name === 'Spinner')";
    const PlayedPage played =
        Play({"open:" + PageAt("?frame=60"), View(spinner + ".LayerFrame(60) < -1000"), "click:100,185",
              "wait:qk.views[0].frame > 61", View(spinner + ".LayerFrame(qk.views[0].frame) > 0"),
              View(spinner + ".LayerFrame(qk.views[0].frame) < 10")});
    ASSERT_EQ(played.status, 0) << played.failure;
    EXPECT_EQ(played.results, (std::vector<std::string>{"true", "true", "true"}));
}

TEST_F(WebPlayer, ControlsAndClickActionsMoveThroughThePages) {
    const PlayedPage played =
        Play({"open:" + PageAt("?frame=64"), View("CurrentPage().name"),
              // The art of the second page is clickable and leads to the next page.
              "click:244,66", View("frame"),
              // A script as a click action is not run.
              "click:160,120", "eval:window.hacked === undefined", View("frame"), "button:PVPrevious", View("frame"),
              "key:ArrowLeft", View("frame"), "key:ArrowRight", View("frame"), "key:m", View("muted"), "button:PVMuted",
              View("muted")});
    ASSERT_EQ(played.status, 0) << played.failure;
    EXPECT_EQ(played.results.at(0), '"' + std::string(PlixUtils::GetPage(gStory->fDoc.get(), 1)->Name()) + '"');
    EXPECT_EQ(played.results.at(1), std::to_string(kThirdPage));
    EXPECT_EQ(played.results.at(2), "true");
    EXPECT_EQ(played.results.at(3), std::to_string(kThirdPage));
    EXPECT_EQ(played.results.at(4), std::to_string(kSecondPage));
    EXPECT_EQ(played.results.at(5), "1");
    EXPECT_EQ(played.results.at(6), std::to_string(kSecondPage));
    EXPECT_EQ(played.results.at(7), "true");
    EXPECT_EQ(played.results.at(8), "false");
    EXPECT_THAT(played.console, Contains(HasSubstr("is not followed")));
}

TEST_F(WebPlayer, OnAPhoneTheStoryFitsTheScreenAndPlaysAtATouch) {
    // Playing from frame 64 may reach the page's end between two looks on a busy machine, so a frame past 64 counts.
    const std::string playedOn = "(qk.views[0].playing || qk.views[0].frame > 64)";
    const std::string shot = gStory->fFiles.Path("phone.png");
    const PlayedPage played = Play({"viewport:300,500", "open:" + PageAt("?frame=64"),
                                    "eval:document.querySelector('canvas').getBoundingClientRect().right",
                                    "screenshot:" + shot, "tap:10,10", "wait:" + playedOn, "eval:" + playedOn});
    ASSERT_EQ(played.status, 0) << played.failure;
    EXPECT_EQ(played.results.at(0), "300");
    EXPECT_EQ(played.results.at(1), "true");
    if (const char* folder = std::getenv("PANELVIA_DUMP_IMAGES"))
        std::filesystem::copy_file(shot, std::string(folder) + "/phone.png",
                                   std::filesystem::copy_options::overwrite_existing);
}

/// A large photograph is shown from the smallest of its copies that is sharp enough for the canvas.
TEST(WebPlayerPictures, ALargePictureIsLoadedFromASmallerCopy) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    auto doc = PlayerSizedStory(files, "big.plix");
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::GetPage(doc.get(), 0), 0);
    auto* photo = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Big", panel));
    photo->SetSourceImage(files.Picture("big.png", Photograph(1024, 768)).c_str());
    photo->fScale.SetValue(0, {0.2f, 0.2f, 1});

    const std::string folder = files.Path("site");
    QK_Message options;
    options.Set("scaleImages", true);
    {
        const PlaybackTiming timing(*doc);
        ASSERT_TRUE(ExportSite(*doc, folder, options));
    }

    // A unit is 120 pixels, so the photograph covers 1024 / 120 * 0.2 of them, 205 pixels: 256 with room to spare.
    const ProgramResult result =
        RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"), "open:file://" + folder + "/index.html",
                    "eval:(() => { let found = null; qk.views[0].doc.ForEachLayer((l) => { if (l.name === 'Big') "
                    "found = l; }); return [decodeURI(found.image.src).split('/').pop(), found.image.naturalWidth]; "
                    "})()"});
    ASSERT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr(R"(result ["Big_half.jpg", 277])"));
}

/// The numbers of an array that a script expression gives on the page exported into `folder`; none when the page
/// failed.
std::vector<float> NumbersPlayed(const std::string& folder, const std::string& array) {
    const ProgramResult result =
        RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"), "open:file://" + folder + "/index.html",
                    "eval:(" + array + ").join(' ')"});
    const size_t start = result.output.find("result \"");
    EXPECT_TRUE(result.status == 0 && start != std::string::npos) << result.output;
    std::vector<float> numbers;
    std::istringstream values(start == std::string::npos ? "" : result.output.substr(start + 8));
    for (float number = 0; values >> number;)
        numbers.push_back(number);
    return numbers;
}

/// The canvas of the page in `folder`, at a frame, as the player drew it.
QK_BaseImage PlayedCanvas(const std::string& folder, MediaFiles& files, int frame) {
    QK_BaseImage canvas;
    const std::string shot = files.Path("played.png");
    const ProgramResult result =
        RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"),
                    "open:file://" + folder + "/index.html?frame=" + std::to_string(frame), "canvas:" + shot});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(QK_ImageIo::LoadImage(shot.c_str(), &canvas), 0);
    return canvas;
}

/// The canvas of the page exported into a new folder of `files`, at a frame.
QK_BaseImage PlayedFrame(VexoDoc& doc, MediaFiles& files, int frame) {
    const std::string folder = files.Path("site");
    std::filesystem::remove_all(folder);
    EXPECT_TRUE(ExportSite(doc, folder));
    return PlayedCanvas(folder, files, frame);
}

/// How near, in dB, the page exported into a new folder of `files` shows the first frame to the program's render.
double PlayedPsnr(VexoDoc& doc, MediaFiles& files) {
    QK_BaseImage render;
    EXPECT_EQ(RenderSingleFrameToImage(&doc, 1, &render, kWidth, false), 0);
    return Psnr(PlayedFrame(doc, files, 1), render);
}

/// The page exported into a new folder of `files` shows the frame as the program renders it.
void ExpectPlayedAsRendered(VexoDoc& doc, MediaFiles& files, int frame) {
    QK_BaseImage render;
    ASSERT_EQ(RenderSingleFrameToImage(&doc, frame, &render, kWidth, false), 0);
    const Likeness likeness = Compare(PlayedFrame(doc, files, frame), render, 24);
    EXPECT_GT(likeness.fNearShare, 0.975);
    EXPECT_LT(likeness.fMeanDifference, 2.5);
}

/// A picture of the document, and the script expression by which the player finds it.
struct PlacedPicture {
    ImageLayer* fLayer;
    const char* fFound;
};

/// The corners of each picture at a frame lie where the program puts them. The story is exported at that frame or,
/// when `exportedFirst`, at the one it is at, before the program has shown the frame.
void ExpectCornersAsInTheProgram(VexoDoc& doc, MediaFiles& files, int frame, std::span<const PlacedPicture> pictures,
                                 bool exportedFirst = false) {
    const std::string folder = files.Path("site");
    std::filesystem::remove_all(folder);
    if (exportedFirst) {
        ASSERT_TRUE(ExportSite(doc, folder));
    }
    doc.SetCurFrame(frame, false);
    std::vector<float> expected;
    std::string found;
    for (const auto& [layer, expression] : pictures) {
        QK_Matrix matrix;
        layer->GetFullTransform(frame, &matrix, &doc);
        for (const QK_Vector2 corner : {QK_Vector2(-1, 1), QK_Vector2(1, 1), QK_Vector2(-1, -1), QK_Vector2(1, -1)}) {
            const QK_Vector2 at =
                matrix.Transformed(QK_Vector2(corner.x * layer->Width(), corner.y * layer->Height()) / 2);
            expected.insert(expected.end(), {at.x, at.y});
        }
        found += std::string(found.empty() ? "" : ", ") + "qk.views[0].doc." + expression;
    }
    if (!exportedFirst) {
        ASSERT_TRUE(ExportSite(doc, folder));
    }
    const std::vector<float> played =
        NumbersPlayed(folder, "[" + found + "].flatMap((l) => [[-1, 1], [1, 1], [-1, -1], [1, -1]].flatMap((c) => " +
                                  "l.FullTransform(qk.views[0].doc, " + std::to_string(frame) +
                                  ").Project(c[0] * l.width / 2, c[1] * l.height / 2)))");
    ASSERT_EQ(played.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_NEAR(played[index], expected[index], 1e-3) << pictures[index / 8].fFound << ", corner " << index % 8 / 2;
}

/// An empty story of the player's size, whose file and site lie among files of its own.
class WebPlayerStory : public testing::Test {
protected:
    explicit WebPlayerStory(const char* fileName) {
        QK_ImageIo::InitImageLoader();
        fDoc.SetShape(kWidth, kHeight);
        fDoc.SetPath(fFiles.Path(fileName).c_str());
    }

    MediaFiles fFiles;
    VexoDoc fDoc;
};

class WebPlayerPlacement : public WebPlayerStory {
protected:
    WebPlayerPlacement() : WebPlayerStory("placed.plix") {}

    ImageLayer* NewPicture(const char* name, VexoLayer* parent = nullptr) { return NewPicture(fDoc, name, parent); }
    ImageLayer* NewPicture(VexoDoc& doc, const char* name, VexoLayer* parent) {
        auto* layer = static_cast<ImageLayer*>(NewLayer(doc, LT_IMAGE, name, parent));
        layer->SetSourceImage(fPicture.c_str());
        return layer;
    }
    /// The picture at 0.3 of its size in `rig`, hung on its second bone, `x` along it and 0.1 beside it.
    ImageLayer* HangPicture(VexoDoc& doc, const char* name, VexoLayer* rig, float x) {
        ImageLayer* layer = NewPicture(doc, name, rig);
        layer->fScale.SetValue(0, {0.3f, 0.3f, 1});
        layer->fTranslation.SetValue(0, {x, 0.1f, 0});
        layer->SetLayerParentBone(1);
        return layer;
    }

    std::string fPicture = fFiles.Picture("photo.png", Photograph(120, 90));
};

TEST_F(WebPlayerPlacement, ALayerThatFacesTheCameraTurnsTowardsItsEye) {
    ImageLayer* top = NewPicture("Top");
    top->fTranslation.SetValue(0, {-0.9f, 0.35f, 1.2f});
    VexoLayer* group = NewLayer(fDoc, LT_GROUP, "Group");
    group->fTranslation.SetValue(0, {0.6f, -0.2f, 0.4f});
    group->fRotationZ.SetValue(0, 0.4f);
    ImageLayer* inner = NewPicture("Inner", group);
    inner->fTranslation.SetValue(0, {0.5f, 0, 1});
    for (VexoLayer* layer : {static_cast<VexoLayer*>(top), static_cast<VexoLayer*>(inner)})
        layer->SetFaceCamera(true, FC_CAMERA_Y);
    const PlacedPicture pictures[] = {{top, "layers[0]"}, {inner, "layers[1].layers[0]"}};
    ExpectCornersAsInTheProgram(fDoc, fFiles, 1, pictures);
}

TEST_F(WebPlayerPlacement, AnUnwrappedPictureIsSurroundedByItsMirrorImages) {
    fDoc.SetBackCol({40, 40, 60, 255});
    ImageLayer* picture = NewPicture("Tiled");
    picture->fScale.SetValue(0, {0.6f, 0.6f, 1});
    picture->fRotationZ.SetValue(0, 0.3f);
    picture->SetUnwrap(true);
    ExpectPlayedAsRendered(fDoc, fFiles, 1);
}

TEST_F(WebPlayerPlacement, AScaledPictureShowsItsPixelsWhereTheProgramDoes) {
    // A white column one pixel wide down a black picture, enlarged: the browser's filtering and the program's must
    // put its light in the same place.
    QK_BaseImage lined = SolidImage(8, 8, {0, 0, 0, 255});
    QK_ImageOps::FillRect(lined, {3, 0, 3, 7}, {255, 255, 255, 255});
    fDoc.SetBackCol({0, 0, 0, 255});
    auto* picture = static_cast<ImageLayer*>(NewLayer(fDoc, LT_IMAGE, "Lined"));
    picture->SetSourceImage(fFiles.Picture("lined.png", lined).c_str());
    picture->fScale.SetValue(0, {3, 3, 1});
    QK_BaseImage render;
    ASSERT_EQ(RenderSingleFrameToImage(&fDoc, 1, &render, kWidth, false), 0);
    const QK_BaseImage played = PlayedFrame(fDoc, fFiles, 1);
    ASSERT_EQ(played.Width(), render.Width());
    const auto middle = [](const QK_BaseImage& frame) {
        double sum = 0, weighted = 0;
        for (int x = 0; x < frame.Width(); ++x) {
            sum += ColorAt(frame, x, frame.Height() / 2).r;
            weighted += ColorAt(frame, x, frame.Height() / 2).r * (x + 0.5);
        }
        return weighted / sum;
    };
    EXPECT_NEAR(middle(played), middle(render), 0.25);
}

TEST_F(WebPlayerPlacement, ASmoothlyBoundLayerMovesWithTheBonesNearIt) {
    VexoLayer* rig = NewLayer(fDoc, LT_BONE, "Rig");
    for (const QK_Vector2 base : {QK_Vector2(-0.7f, 0), QK_Vector2(0.2f, 0.1f)}) {
        M_Bone& bone = *rig->Skeleton()->AddBone(0);
        bone.fAnimPos.SetValue(0, base);
        bone.fLength = 0.5f;
        bone.fStrength = 0.4f;
    }
    rig->Skeleton()->GetBone(1)->fAnimAngle.SetValue(10, 1);
    rig->Skeleton()->GetBone(0)->fAnimPos.SetValue(10, {-0.5f, 0.3f});
    ImageLayer* bound = NewPicture("Bound", rig);
    bound->fScale.SetValue(0, {0.5f, 0.5f, 1});
    bound->fTranslation.SetValue(0, {0.05f, 0.1f, 0});
    bound->SetLayerParentBone(-2);
    const PlacedPicture pictures[] = {{bound, "layers[0].layers[0]"}};
    for (const int mode : {FLEXI_BINDING, REGION_BINDING}) {
        SCOPED_TRACE(mode);
        rig->Skeleton()->fBindingMode = mode;
        ExpectCornersAsInTheProgram(fDoc, fFiles, 10, pictures);
    }
}

// The player turns no bone by itself: the angles that a fixed angle or a target gives are baked into the export,
// and lie exactly where the program has them at the odd frames that hold the baked keys, at a key of the bone's own
// between them, and at the rig's last frame, which holds to the end.
TEST_F(WebPlayerPlacement, ABoneWithAFixedAngleOrATargetTurnsAsInTheProgram) {
    enum class Turned { kFixedAngle, kFixedAngleKeyedBetween, kTarget, kStretchedToATarget, kStretchedAndKeyed };
    const struct {
        Turned fTurned;
        std::vector<int> fFrames;
    } cases[] = {
        {Turned::kFixedAngle, {9}},         {Turned::kFixedAngleKeyedBetween, {6, 10}}, {Turned::kTarget, {9}},
        {Turned::kStretchedToATarget, {9}}, {Turned::kStretchedAndKeyed, {8}},
    };
    for (const auto& [turned, frames] : cases) {
        SCOPED_TRACE(int(turned));
        VexoDoc doc;
        doc.SetShape(kWidth, kHeight);
        doc.SetPath(fFiles.Path("turned.plix").c_str());
        VexoLayer* rig = NewLayer(doc, LT_BONE, "Rig");
        M_Skeleton& skeleton = *rig->Skeleton();
        for (const QK_Vector2 base : {QK_Vector2(-0.5f, 0), QK_Vector2(0.5f, 0)}) {
            M_Bone& bone = *skeleton.AddBone(0);
            bone.fAnimPos.SetValue(0, base);
            bone.fLength = 0.45f;
        }
        M_Bone& lower = *skeleton.GetBone(1);
        lower.fParent = 0;
        if (turned == Turned::kFixedAngle || turned == Turned::kFixedAngleKeyedBetween) {
            lower.fFixedAngle = true;
            skeleton.GetBone(0)->fAnimAngle.SetValue(10, 1);
            if (turned == Turned::kFixedAngleKeyedBetween)
                lower.fAnimAngle.SetValue(6, 0.4f);
        } else {
            M_Bone& target = *skeleton.AddBone(0);
            target.fAnimPos.SetValue(0, {0.4f, 0});
            target.fLength = 0.1f;
            lower.fTargetBone.SetValue(0, 2);
            if (turned == Turned::kTarget) {
                target.fAnimPos.SetValue(10, {0, 0.5f});
            } else {
                // Out of reach: the bones stretch towards it as far as they may. Keyed, it stands still from frame
                // 4, and a scale keyed at frame 8 would undo the stretch there.
                target.fAnimPos.SetValue(turned == Turned::kStretchedAndKeyed ? 4 : 10, {1.1f, 0.6f});
                for (const int id : {0, 1})
                    skeleton.GetBone(id)->fMaxAutoScaling = 1.5f;
                if (turned == Turned::kStretchedAndKeyed)
                    skeleton.GetBone(0)->fAnimScale.SetValue(8, 1);
            }
        }
        ImageLayer* bound = HangPicture(doc, "Bound", rig, 0.3f);
        const PlacedPicture pictures[] = {{bound, "layers[0].layers[0]"}};
        for (const int frame : frames) {
            SCOPED_TRACE(frame);
            ExpectCornersAsInTheProgram(doc, fFiles, frame, pictures);
        }
    }
}

// The player has no physics and no springs: a pendulum's swing, and the swing of a spring after the last key of its
// rig, are baked into the bones' places and angles up to the story's end, and the picture hung on the lower bone lies
// where the program has it. The story is exported as it was opened, before the program has shown the frame.
TEST_F(WebPlayerPlacement, ABoneSwungByPhysicsOrASpringSwingsAsInTheProgram) {
    for (const bool physics : {true, false}) {
        SCOPED_TRACE(physics ? "physics" : "spring");
        VexoDoc doc;
        doc.SetShape(kWidth, kHeight);
        doc.SetPath(fFiles.Path("swung.plix").c_str());
        doc.SetEndFrame(24);
        auto* world = static_cast<GroupLayer*>(NewLayer(doc, LT_GROUP, "World"));
        world->EnablePhysics(1, physics);
        VexoLayer* rig = NewLayer(doc, LT_BONE, "Rig", world);
        rig->fPhysicsOptions.fPivotOnOrigin = true;
        M_Skeleton& skeleton = *rig->Skeleton();
        for (int id = 0; id < 2; ++id) {
            M_Bone& bone = *skeleton.AddBone(0);
            bone.fParent = id - 1;
            bone.fLength = 0.4f;
            bone.fPhysicsTorque = 0;
            bone.fAnimPos.SetValue(0, id == 0 ? QK_Vector2(-0.2f, 0.5f) : QK_Vector2(bone.fLength, 0));
        }
        if (!physics) {
            skeleton.GetBone(0)->fAnimAngle.SetValue(8, 1.2f);
            skeleton.GetBone(1)->fBoneDynamics.SetValue(0, true);
        }
        ImageLayer* bob = HangPicture(doc, "Bob", rig, 0.2f);
        const PlacedPicture pictures[] = {{bob, "layers[0].layers[0].layers[0]"}};
        ExpectCornersAsInTheProgram(doc, fFiles, physics ? 9 : 21, pictures, true);
        if (physics)  // after the program has simulated part of the way
            ExpectCornersAsInTheProgram(doc, fFiles, 24, pictures, true);
    }
}

// Baking one rig steps the whole simulation, which keys where it takes the bones of every rig in its world: an export
// leaves the document's rigs as they were, though it does not mark the document modified.
TEST_F(WebPlayerPlacement, AnExportLeavesTheKeysOfEveryRigThatASimulationMoves) {
    fDoc.SetEndFrame(24);
    std::vector<M_Bone*> bones;
    for (VexoLayer* rig : AddRigsInAPhysicsWorld(fDoc, 6, 1))
        bones.push_back(rig->Skeleton()->GetBone(0));
    fDoc.SetCurFrame(3, false);
    const auto keys = [&] {
        std::vector<int> counts;
        for (const M_Bone* bone : bones)
            counts.insert(counts.end(), {bone->fAnimPos.CountKeys(), bone->fAnimAngle.CountKeys()});
        return counts;
    };
    const std::vector<int> before = keys();
    ASSERT_TRUE(ExportSite(fDoc, fFiles.Path("site")));
    EXPECT_EQ(fDoc.CurFrame(), 3);
    EXPECT_FALSE(fDoc.IsDirty());
    EXPECT_EQ(keys(), before);
    for (const M_Bone* bone : bones)
        EXPECT_FLOAT_EQ(bone->fAnimAngle.GetValue(12), 0.5f);
}

// The player follows no curve: where a curve takes a layer, and the turn that follows it, are baked into its channels,
// for a picture and for vector art, which the player shows as a picture centred on the art.
TEST_F(WebPlayerPlacement, ALayerThatFollowsACurveMovesAlongItAsInTheProgram) {
    fDoc.SetBackCol({40, 40, 60, 255});
    fDoc.SetEndFrame(20);
    VexoLayer* path = NewBoxLayer(fDoc, "Path", 1.2f, 0.8f);
    M_Curve* curve = path->VectorMesh()->GetCurve(0);
    ImageLayer* rider = NewPicture("Rider");
    rider->fScale.SetValue(0, {0.3f, 0.3f, 1});
    rider->SetFollowingCurve(path, curve, 0, false);
    rider->fFollowing.SetValue(20, 0.6f);
    rider->SetRotateToFollow(true);
    VexoLayer* box = NewBoxLayer(fDoc, "Box", 0.2f, 0.1f);
    box->SetOrigin({0.3f, 0.1f});
    box->SetFollowingCurve(path, curve, 0.2f, false);
    box->fFollowing.SetValue(20, 0.9f);
    const PlacedPicture pictures[] = {{rider, "layers[1]"}};
    ExpectCornersAsInTheProgram(fDoc, fFiles, 11, pictures);
    ExpectPlayedAsRendered(fDoc, fFiles, 11);
}

// The player has no actions: what a smart bone's action does to a layer, and to another bone of its rig, as the bone
// turns, is baked into the layer's channels and the bone's, and holds at the story's last frame.
TEST_F(WebPlayerPlacement, ALayerThatASmartBonePosesMovesAsInTheProgram) {
    fDoc.SetEndFrame(20);
    VexoLayer* rig = NewLayer(fDoc, LT_BONE, "Rig");
    M_Bone& dial = *rig->Skeleton()->AddBone(0);
    dial.SetName("Dial");
    dial.fAnimPos.SetValue(0, {-0.5f, 0});
    dial.fLength = 0.4f;
    dial.fAnimAngle.SetValue(0, 1);
    M_Bone& elbow = *rig->Skeleton()->AddBone(0);
    elbow.fAnimPos.SetValue(0, {0.2f, -0.2f});
    elbow.fLength = 0.3f;
    ImageLayer* arm = NewPicture("Arm", rig);
    arm->fScale.SetValue(0, {0.3f, 0.3f, 1});
    ImageLayer* hand = NewPicture("Hand", rig);
    hand->fScale.SetValue(0, {0.3f, 0.3f, 1});
    hand->fTranslation.SetValue(0, {0.15f, 0, 0});
    hand->SetLayerParentBone(1);
    rig->ActivatePose("Dial", true);
    dial.fAnimAngle.SetValue(1, 2);
    arm->fTranslation.SetValue(1, {0.5f, 0.3f, 0});
    arm->fRotationZ.SetValue(1, 0.7f);
    elbow.fAnimAngle.SetValue(1, 1.1f);
    elbow.fAnimPos.SetValue(1, {0.4f, 0.3f});
    rig->ActivatePose(nullptr, true);
    dial.fAnimAngle.SetValue(10, 2);
    const PlacedPicture pictures[] = {{arm, "layers[0].layers[0]"}, {hand, "layers[0].layers[1]"}};
    for (const int frame : {7, 20}) {
        SCOPED_TRACE(frame);
        ExpectCornersAsInTheProgram(fDoc, fFiles, frame, pictures);
    }
}

// A bone that scales what is bound to it across as well as along, as its scaling mode says.
TEST_F(WebPlayerPlacement, ABoneScalesItsLayerAcrossAsItsScalingModeSays) {
    VexoLayer* rig = NewLayer(fDoc, LT_BONE, "Rig");
    M_Bone& bone = *rig->Skeleton()->AddBone(0);
    bone.fAnimPos.SetValue(0, {-0.5f, 0.1f});
    bone.fAnimAngle.SetValue(0, 0.3f);
    bone.fLength = 0.6f;
    bone.fAnimScale.SetValue(10, 1.6f);
    ImageLayer* bound = NewPicture("Bound", rig);
    bound->fScale.SetValue(0, {0.3f, 0.3f, 1});
    bound->fTranslation.SetValue(0, {0.1f, 0.2f, 0});
    bound->SetLayerParentBone(0);
    const PlacedPicture pictures[] = {{bound, "layers[0].layers[0]"}};
    for (const int mode : {kScaleAlongBone, kScaleUniformly, kSquashAndStretch}) {
        SCOPED_TRACE(mode);
        bone.fScalingMode = mode;
        bone.fSquashStretchScaling = 0.5f;
        ExpectCornersAsInTheProgram(fDoc, fFiles, 10, pictures);
    }
}

/// The flags of a story: playing as it opens, a background that lets the page show through, and the whole window.
TEST(WebPlayerFlags, TheStoryPlaysSeeThroughAndFillsTheWindowWhenItSaysSo) {
    QK_ImageIo::InitImageLoader();
    for (const bool flagged : {false, true}) {
        SCOPED_TRACE(flagged);
        MediaFiles files;
        VexoDoc doc;
        doc.SetShape(kWidth, kHeight);
        doc.SetPath(files.Path("flags.plix").c_str());
        VexoLayer* art = NewBoxLayer(doc, "Art", 0.3f, 0.3f);
        art->fRotationZ.SetValue(48, 3);
        art->Metadata()->Set("transparent_background", flagged);
        art->Metadata()->Set("auto_play", flagged);
        QK_Message options;
        options.Set("fullScreen", flagged);
        const std::string folder = files.Path("site");
        ASSERT_TRUE(ExportSite(doc, folder, options));

        const std::vector<float> played =
            NumbersPlayed(folder,
                          "((v) => [v.playing ? 1 : 0, v.canvas.getContext('2d').getImageData(0, 0, 1, 1).data[3], "
                          "v.canvas.getBoundingClientRect().width])(qk.views[0])");
        ASSERT_EQ(played.size(), 3u);
        EXPECT_EQ(played[0], flagged ? 1 : 0);
        EXPECT_EQ(played[1], flagged ? 0 : 255);
        if (flagged)
            EXPECT_GT(played[2], kWidth);
        else
            EXPECT_EQ(played[2], kWidth);
    }
}

/// Adds where the program places a picture's corners at a frame, x and y of each, in the order of the player's
/// [[-1, 1], [1, 1], [-1, -1], [1, -1]].
void AddCornersInTheProgram(VexoDoc& doc, ImageLayer& picture, int frame, std::vector<float>& corners) {
    QK_Matrix matrix;
    picture.GetFullTransform(frame, &matrix, &doc);
    for (const QK_Vector2 corner : {QK_Vector2(-1, 1), QK_Vector2(1, 1), QK_Vector2(-1, -1), QK_Vector2(1, -1)}) {
        const QK_Vector2 at =
            matrix.Transformed(QK_Vector2(corner.x * picture.Width(), corner.y * picture.Height()) / 2);
        corners.insert(corners.end(), {at.x, at.y});
    }
}

/// Where the player places the corners of the pictures `names` (quoted and separated by commas) at each of `frames`
/// (separated by commas), in the order of AddCornersInTheProgram, picture after picture and frame after frame.
std::vector<float> CornersPlayed(const std::string& folder, const std::string& frames, const std::string& names) {
    return NumbersPlayed(
        folder, "((v) => { const ls = {}; v.doc.ForEachLayer((each) => { ls[each.name] = each; }); return [" + frames +
                    "].flatMap((f) => { v.SeekFrame(f); return [" + names +
                    "].flatMap((n) => [[-1, 1], [1, 1], [-1, -1], [1, -1]].flatMap((c) => "
                    "ls[n].FullTransform(v.doc, f).Project(c[0] * ls[n].width / 2, c[1] * ls[n].height / "
                    "2))); }); })(qk.views[0])");
}

/// The camera leans into a page's own moves as the movie does, where the page is keyed past its end and the timeline
/// holds its curve with a key on every frame, and as far as the story is set to lean. A page keyed within its frames
/// leans into the timeline's keys, and its moves are not written twice.
TEST(WebPlayerCamera, APageKeyedPastItsEndLeansIntoItsOwnMovesAsInTheMovie) {
    QK_ImageIo::InitImageLoader();
    for (const float tilt : {kDefaultCameraTilt, 0.2f}) {
        SCOPED_TRACE(tilt);
        MediaFiles files;
        const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "lean.plix", 2);
        if (tilt != kDefaultCameraTilt)
            doc->Layer(0)->Metadata()->Set(kCameraTiltKey, tilt);
        auto& cut = static_cast<GroupLayer&>(*PlixUtils::GetPage(doc.get(), 0));
        PlixUtils::SetPageDuration(&cut, 24);
        auto* photo = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Photo", PlixUtils::GetPanel(&cut, 0)));
        photo->SetSourceImage(files.Picture("photo.png", Photograph(120, 90)).c_str());
        photo->fScale.SetValue(0, {0.8f, 0.8f, 1});
        cut.fCameraTrack.SetValue(40, {1.2f, -0.6f, kDefaultCameraDistance});
        cut.fCameraZoom.SetValue(0, 2);
        cut.fCameraZoom.SetValue(40, 4);
        // The second page is the one being edited, whose moves the document's camera holds.
        PlixUtils::SetCurrentPage(doc.get(), 1);
        PlixUtils::SetPageDuration(PlixUtils::GetPage(doc.get(), 1), 24);
        // Linear keys: a smooth curve's slope at the page's first key would be held by keys laid between.
        doc->fCameraTrack.SetValue(12, {-0.8f, 0.4f, kDefaultCameraDistance});
        for (const int frame : {0, 12})
            doc->fCameraTrack.SetKeyInterp(frame, INTERP_LINEAR, 0, 0);

        const PlaybackTiming timing(*doc);
        const std::string folder = files.Path("site");
        ASSERT_TRUE(ExportSite(*doc, folder));
        std::string script;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/scripts"))
            script += ReadWholeFile(entry.path());
        const size_t first = script.find("\"leanTrack\"");
        EXPECT_NE(first, std::string::npos);
        EXPECT_EQ(script.find("\"leanTrack\"", first + 1), std::string::npos);

        constexpr int kFrames[] = {2, 6, 10, 14, 18, 22, 24, 27, 31, 35};
        std::string frames;
        std::vector<float> expected;
        for (const int frame : kFrames) {
            frames += (frames.empty() ? "" : ",") + std::to_string(frame);
            doc->SetCurFrame(frame, false);
            AddCornersInTheProgram(*doc, *photo, frame, expected);
        }
        const std::vector<float> played = CornersPlayed(folder, frames, "'Photo'");
        ASSERT_EQ(played.size(), expected.size());
        for (size_t index = 0; index < expected.size(); ++index)
            EXPECT_NEAR(played[index], expected[index], 1e-3)
                << "frame " << kFrames[index / 8] << ", corner " << index % 8 / 2;
    }
}

/// A story with 3D off is filmed by the flat camera, as the movie shows it: no lean, no perspective, pictures at a
/// depth moving and zooming by their distance, and turns about x and y drawn flat in their plane.
TEST(WebPlayerCamera, AStoryWith3DOffIsFilmedFlatAsInTheMovie) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "flat.plix");
    doc->SetAllow3D(false);
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(doc.get()), 0);
    auto* inPanel = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "InPanel", panel));
    inPanel->SetSourceImage(files.Picture("photo.png", Photograph(120, 90)).c_str());
    inPanel->fRotationY.SetValue(0, 0.5f);
    inPanel->fTranslation.SetValue(0, {0.2f, 0, 0.7f});
    // Vector art is exported as a picture of it, framed by a camera of its own.
    NewBoxLayer(*doc, "Box", 0.6f, 0.4f, panel)->fTranslation.SetValue(0, {-0.6f, 0.3f, 0});
    const char* const names[] = {"InPanel", "Far", "Near"};
    ImageLayer* pictures[] = {inPanel, nullptr, nullptr};
    const float depths[] = {-2, 0.5f};
    for (int index = 0; index < 2; ++index) {
        auto* picture = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, names[index + 1]));
        pictures[index + 1] = picture;
        picture->SetSourceImage(files.Picture("photo.png", Photograph(120, 90)).c_str());
        picture->fScale.SetValue(0, {0.5f, 0.5f, 1});
        picture->fTranslation.SetValue(0, {0.3f * float(index), -0.2f, depths[index]});
    }
    doc->fCameraTrack.SetValue(0, {0, 0, kDefaultCameraDistance});
    doc->fCameraTrack.SetValue(30, {0.9f, -0.5f, kDefaultCameraDistance - 1});
    doc->fCameraZoom.SetValue(30, 1.6f);
    doc->fCameraRoll.SetValue(30, 0.4f);
    doc->fCameraPanTilt.SetValue(30, {0.2f, -0.3f});

    const std::string folder = files.Path("site");
    ASSERT_TRUE(ExportSite(*doc, folder));
    constexpr int kFrames[] = {1, 10, 15, 22, 30};
    std::string frames;
    std::vector<float> expected;
    for (const int frame : kFrames) {
        frames += (frames.empty() ? "" : ",") + std::to_string(frame);
        doc->SetCurFrame(frame, false);
        for (ImageLayer* picture : pictures)
            AddCornersInTheProgram(*doc, *picture, frame, expected);
    }
    const std::vector<float> played = CornersPlayed(folder, frames, "'InPanel', 'Far', 'Near'");
    ASSERT_EQ(played.size(), expected.size());
    for (size_t index = 0; index < expected.size(); ++index)
        EXPECT_NEAR(played[index], expected[index], 1e-3)
            << "frame " << kFrames[index / 24] << ", " << names[index % 24 / 8] << ", corner " << index % 8 / 2;

    for (const int frame : {1, 15, 30}) {
        QK_BaseImage render;
        ASSERT_EQ(RenderSingleFrameToImage(doc.get(), frame, &render, kWidth, false), 0);
        EXPECT_GE(Psnr(PlayedCanvas(folder, files, frame), render), 35) << frame;  // 10 to 11 before
    }
}

/// A panel's edges bow out a little between its corners, and its line goes into the mask under the panel's content
/// and shows on top of it: the player draws both as the program does. Looked at closely, the top of a wide panel over
/// a picture shows them.
/// A story of one page in the player's size, saved in `files`, with a picture of sky in the panel.
std::unique_ptr<VexoDoc> StoryWithSkyIn(MediaFiles& files, VexoLayer* (*panelOf)(VexoLayer* page), ImageLayer*& sky) {
    QK_ImageIo::InitImageLoader();
    std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "panel.plix");
    VexoLayer* panel = panelOf(PlixUtils::CurrentPage(doc.get()));
    sky = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Sky", panel));
    sky->SetSourceImage(files.Picture("sky.png", SolidImage(64, 64, {110, 190, 235, 255})).c_str());
    return doc;
}

TEST(WebPlayerPanels, APanelsOutlineLiesWhereTheProgramDrawsIt) {
    MediaFiles files;
    ImageLayer* picture = nullptr;
    const std::unique_ptr<VexoDoc> doc = StoryWithSkyIn(
        files, [](VexoLayer* page) { return PlixUtils::GetPanel(page, 0); }, picture);
    VexoLayer* page = PlixUtils::CurrentPage(doc.get());
    VexoLayer* panel = PlixUtils::GetPanel(page, 0);
    for (const auto& point : AsGroup(panel)->Layer(0)->VectorMesh()->Points())
        point->SetPos({point->fPos.x * 3, point->fPos.y}, 0);
    picture->fScale.SetValue(0, {8, 3, 1});
    auto* group = static_cast<GroupLayer*>(page);
    group->fCameraTrack.SetValue(0, {0, 0.7f, kDefaultCameraDistance});
    group->fCameraZoom.SetValue(0, 6);

    const PlaybackTiming timing(*doc);
    QK_BaseImage render;
    ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &render, kWidth, false), 0);
    const QK_BaseImage played = PlayedFrame(*doc, files, 1);
    EXPECT_GE(Psnr(played, render), 35);
}

/// Gives the panel's shape the closed outline through `points`, each with its curvature, and a line `lineWidth` wide.
void ReshapePanel(VexoLayer& panel, std::span<const std::pair<QK_Vector2, float>> points, float lineWidth) {
    M_Mesh& mesh = *AsGroup(&panel)->Layer(0)->VectorMesh();
    auto shape = NewPanelShape();
    shape->fMyStyle.fLineWidth = lineWidth;
    while (mesh.GetNumCurves() > 0)
        mesh.DeleteCurve(0);
    while (mesh.GetNumShapes() > 0)
        mesh.DeleteShape(0);
    mesh.AddLonePoint(points.front().first, 0);
    for (const auto& [position, curvature] : points.subspan(1))
        mesh.AppendPoint(position, 0);
    mesh.AppendPoint(points.front().first, 0);
    mesh.WeldPoints(mesh.GetNumPoints() - 1, 0, 0);
    for (size_t position = 0; position < points.size(); ++position)
        mesh.GetCurve(0)->SetCurvature(int(position), points[position].second, 0);
    AddShapeOverAllCurves(mesh, std::move(shape));
}

/// The script of the story exported into `folder`, with the member `key` of every object taken out, as a story
/// exported before the member was written has it.
void WriteScriptWithout(const std::string& folder, const std::string& key) {
    for (const auto& entry : std::filesystem::directory_iterator(folder + "/scripts")) {
        std::string script = ReadWholeFile(entry.path());
        for (size_t at; (at = script.find(",\"" + key + "\":[")) != std::string::npos;) {
            size_t end = at + key.size() + 5;  // past the opening bracket
            for (int depth = 1; depth > 0; ++end)
                depth += script[end] == '[' ? 1 : script[end] == ']' ? -1 : 0;
            script.erase(at, end - at);
        }
        std::ofstream(entry.path(), std::ios::binary | std::ios::trunc) << script;
    }
}

/// A panel whose edges curve is drawn with its curves: the player was given its corners alone, or 36 points along its
/// outline once any of its points was smooth, which cut its sharp corners off and broke its curves into straight steps.
/// A story exported before the player was given the curves still plays as it did.
TEST(WebPlayerPanels, APanelWithCurvedEdgesIsDrawnAsTheProgramDrawsIt) {
    constexpr float P = PEAKED, S = SMOOTH;
    using Outline = std::vector<std::pair<QK_Vector2, float>>;
    const struct {
        const char* fName;
        Outline fPoints;
        float fLineWidth;
        double fLeastPsnr;          // 40 to 43 now
        double fLeastPsnrOfBefore;  // the story exported before, without the curves
    } kCases[] = {
        {"square corners", {{{-1, 0.7f}, P}, {{1, 0.7f}, P}, {{1, -0.7f}, P}, {{-1, -0.7f}, P}}, 0.02f, 42, 42},
        {"rounded", {{{-1, 0.7f}, S}, {{1, 0.7f}, S}, {{1, -0.7f}, S}, {{-1, -0.7f}, S}}, 0.02f, 37, 24},  // 26.1
        {"bowed",                                                                                          // 24.8
         {{{-1, 0.7f}, P}, {{0, 0.9f}, S}, {{1, 0.7f}, P}, {{1.2f, 0}, S}, {{1, -0.7f}, P}, {{-1, -0.7f}, P}},
         0.02f,
         38,
         22},
        {"an S-curve edge",  // 23.7
         {{{-1, 0.7f}, P}, {{-0.33f, 0.9f}, S}, {{0.33f, 0.5f}, S}, {{1, 0.7f}, P}, {{1, -0.7f}, P}, {{-1, -0.7f}, P}},
         0.02f,
         38,
         21},
        {"a wide border",
         {{{-1, 0.7f}, P}, {{0, 0.9f}, S}, {{1, 0.7f}, P}, {{1, -0.7f}, P}, {{-1, -0.7f}, P}},
         0.06f,
         37,
         22},  // 25.0
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.fName);
        MediaFiles files;
        ImageLayer* sky = nullptr;
        const std::unique_ptr<VexoDoc> doc = StoryWithSkyIn(
            files, [](VexoLayer* page) { return PlixUtils::GetPanel(page, 0); }, sky);
        sky->fScale.SetValue(0, {8, 8, 1});
        ReshapePanel(*sky->Parent(), test.fPoints, test.fLineWidth);
        // All but the square one have a smooth point, and so went to the player as 36 points along the outline.
        EXPECT_EQ(PlixUtils::IsPanelOvalShaped(sky->Parent()), test.fPoints.size() > 4 || test.fPoints[0].second == S);

        QK_BaseImage render;
        ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &render, kWidth, false), 0);
        EXPECT_GE(Psnr(PlayedFrame(*doc, files, 1), render), test.fLeastPsnr);
        WriteScriptWithout(files.Path("site"), "edges");
        EXPECT_GE(Psnr(PlayedCanvas(files.Path("site"), files, 1), render), test.fLeastPsnrOfBefore);
    }
}

/// Replaces the mesh's curves and shapes by one closed curve through each list of sharp corners, and one shape over
/// them all.
void DrawContours(M_Mesh& mesh, std::span<const std::vector<QK_Vector2>> contours, std::unique_ptr<M_Shape> shape) {
    while (mesh.GetNumCurves() > 0)
        mesh.DeleteCurve(0);
    while (mesh.GetNumShapes() > 0)
        mesh.DeleteShape(0);
    for (const std::vector<QK_Vector2>& corners : contours) {
        mesh.AddLonePoint(corners.front(), 0);
        for (const QK_Vector2 corner : std::span(corners).subspan(1))
            mesh.AppendPoint(corner, 0);
        mesh.AppendPoint(corners.front(), 0);
        // The points of a curve are the last of the mesh; points that the deleted curves left go at its first change.
        const int last = mesh.GetNumPoints() - 1;
        mesh.WeldPoints(last, last - int(corners.size()), 0);
        for (size_t position = 0; position < corners.size(); ++position)
            mesh.GetCurve(mesh.GetNumCurves() - 1)->SetCurvature(int(position), PEAKED, 0);
    }
    AddShapeOverAllCurves(mesh, std::move(shape));
}

/// Gives the panel's shape one closed outline through each list of sharp corners, and a line 0.02 wide.
void ReshapePanelAsContours(VexoLayer& panel, std::span<const std::vector<QK_Vector2>> contours) {
    auto shape = NewPanelShape();
    shape->fMyStyle.fLineWidth = 0.02f;
    DrawContours(*AsGroup(&panel)->Layer(0)->VectorMesh(), contours, std::move(shape));
}

const std::vector<QK_Vector2> kOuterContour = {{-1, 0.7f}, {1, 0.7f}, {1, -0.7f}, {-1, -0.7f}};
const std::vector<QK_Vector2> kInnerContour = {{-0.4f, 0.3f}, {0.4f, 0.3f}, {0.4f, -0.3f}, {-0.4f, -0.3f}};

/// A panel whose shape holds a second outline inside the first, wound the same way, has a hole there: the program
/// fills where an odd number of outlines overlap, and so must the player, which would otherwise fill the hole and show
/// the panel's content through it.
/// Makes the page of a story of one page 96 frames long, and its panel the whole frame. Returns the panel.
VexoLayer* FramingPanel(VexoDoc& doc) {
    PlixUtils::SetPageDuration(PlixUtils::CurrentPage(&doc), 96);
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(&doc), 0);
    const std::vector<QK_Vector2> frame[] = {{{-1.5f, 1}, {1.5f, 1}, {1.5f, -1}, {-1.5f, -1}}};
    ReshapePanelAsContours(*panel, frame);
    return panel;
}

TEST(WebPlayerPanels, APanelWithAnOutlineInsideItHasAHoleThere) {
    MediaFiles files;
    ImageLayer* sky = nullptr;
    const std::unique_ptr<VexoDoc> doc = StoryWithSkyIn(
        files, [](VexoLayer* page) { return PlixUtils::GetPanel(page, 0); }, sky);
    sky->fScale.SetValue(0, {8, 8, 1});
    const std::vector<QK_Vector2> contours[] = {kOuterContour, kInnerContour};
    ReshapePanelAsContours(*sky->Parent(), contours);

    QK_BaseImage render;
    ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &render, kWidth, false), 0);
    const QK_BaseImage played = PlayedFrame(*doc, files, 1);
    // In the program the hole shows the page behind the panel, not its sky.
    const auto middle = [](const QK_BaseImage& image) {
        return reinterpret_cast<const Pixel32*>(image.RowPtr(image.Height() / 2))[image.Width() / 2].Color();
    };
    EXPECT_NE(int(middle(render).b), 235);
    EXPECT_GE(Psnr(played, render), 38);  // 41.8 now, 19.8 filled by the nonzero rule
    EXPECT_EQ(int(middle(played).b), int(middle(render).b));
}

/// Clicks on the exported page at each of `clicks` as it opens, and asks the click test over a grid of the canvas: a
/// place that the render shows in `target` goes to frame 60, one that shows the page or the panel's grey does not.
/// Places for which `leftOut` holds are not asked of the grid.
void ExpectClickedWhereRendered(const std::string& folder, const QK_BaseImage& render, rgb_color target,
                                const std::vector<std::pair<int, int>>& clicks,
                                const std::function<bool(int, int)>& leftOut = {}) {
    const auto shows = [&](int x, int y) {
        const rgb_color seen = ColorAt(render, x, y);
        return seen.r == target.r && seen.b == target.b;
    };
    std::vector<std::string> steps = {"python3", SourcePath("tests/engine/support/play_page.py")};
    std::string shown;
    for (const auto& [x, y] : clicks) {
        steps.insert(steps.end(),
                     {"open:file://" + folder + "/index.html", "click:" + std::to_string(x) + "," + std::to_string(y),
                      "eval:qk.views[0].frame >= 60 ? 1 : 0"});
        shown += shows(x, y) ? "result 1\n" : "result 0\n";
    }
    const ProgramResult result = RunProgram(steps);
    ASSERT_EQ(result.status, 0) << result.output;
    std::string played;
    std::istringstream lines(result.output);
    for (std::string line; std::getline(lines, line);)
        played += line.starts_with("result ") ? line + "\n" : "";
    EXPECT_EQ(played, shown);

    const std::vector<float> taken =
        NumbersPlayed(folder,
                      "Array.from({length: 80 * 60}, (_, i) => qk.views[0].renderer.ClickableAt(i % 80 * 4 + 2, "
                      "Math.floor(i / 80) * 4 + 2, 1) === null ? 0 : 1)");
    ASSERT_EQ(taken.size(), size_t(80 * 60));
    int differing = 0;
    for (size_t i = 0; i < taken.size(); ++i) {
        const int x = int(i % 80 * 4 + 2), y = int(i / 80 * 4 + 2);
        if (leftOut && leftOut(x, y))
            continue;
        const rgb_color seen = ColorAt(render, x, y);
        const bool open = seen.r == seen.g && seen.g == seen.b && seen.r >= 185;  // the page or the panel's grey
        differing += (shows(x, y) && taken[i] == 0) || (open && taken[i] == 1);
    }
    EXPECT_EQ(differing, 0) << "of the 4800 places of the grid";
}

/// A panel or vector art of several outlines takes clicks where the program fills it, and nowhere else. The player
/// joined a panel's outlines into one, and the seam from where one starts to where the next starts took clicks between
/// two parts and refused them beside a hole; it took clicks anywhere on the picture of vector art.
TEST(WebPlayerPanels, AShapeOfSeveralOutlinesTakesClicksWhereItIsFilled) {
    const std::vector<QK_Vector2> kLeftPart = {{-1.2f, 0.5f}, {-0.2f, 0.5f}, {-0.2f, -0.5f}, {-1.2f, -0.5f}};
    const std::vector<QK_Vector2> kRightPart = {{0.2f, -0.5f}, {1.2f, -0.5f}, {1.2f, 0.5f}, {0.2f, 0.5f}};
    const struct {
        const char* fName;
        bool fArt;  // else the panel
        std::vector<std::vector<QK_Vector2>> fContours;
        // Canvas pixels, a unit being 120 of them from the middle; those after the third lie on the panel's seam.
        std::vector<std::pair<int, int>> fClicks;
    } kCases[] = {
        {"a panel with a hole",
         false,
         {kOuterContour, kInnerContour},
         {{160, 120}, {60, 120}, {20, 20}, {54, 46}, {78, 62}, {102, 78}}},
        {"a panel of two parts",
         false,
         {kLeftPart, kRightPart},
         {{160, 120}, {220, 120}, {98, 118}, {142, 150}, {170, 170}}},
        // The art is moved by (12, 6) pixels, and the centre of the second lies 24 pixels left of its origin.
        {"art with a hole", true, {kOuterContour, kInnerContour}, {{172, 126}, {70, 126}, {30, 126}}},
        {"art of two parts",
         true,
         {kLeftPart, {{0.2f, -0.5f}, {0.8f, -0.5f}, {0.8f, 0.3f}, {0.2f, 0.3f}}},
         {{172, 140}, {230, 140}, {100, 120}, {230, 80}}},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.fName);
        QK_ImageIo::InitImageLoader();
        MediaFiles files;
        const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "shapes.plix");
        PlixUtils::SetPageDuration(PlixUtils::CurrentPage(doc.get()), 96);
        VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(doc.get()), 0);
        constexpr rgb_color kSky = {110, 190, 235, 255};
        VexoLayer* clicked = nullptr;
        if (test.fArt) {
            // In a panel that covers the frame.
            const std::vector<QK_Vector2> frame[] = {{{-1.5f, 1}, {1.5f, 1}, {1.5f, -1}, {-1.5f, -1}}};
            ReshapePanelAsContours(*panel, frame);
            clicked = NewLayer(*doc, LT_VECTOR, "Art", panel);
            auto shape = std::make_unique<M_Shape>(0);
            shape->fMyStyle.fFillCol.SetValue(0, kSky);
            shape->fHasOutline = false;
            DrawContours(*clicked->VectorMesh(), test.fContours, std::move(shape));
            clicked->fTranslation.SetValue(0, {0.1f, -0.05f, 0});
        } else {
            auto* sky = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Sky", panel));
            sky->SetSourceImage(files.Picture("sky.png", SolidImage(64, 64, kSky)).c_str());
            sky->fScale.SetValue(0, {8, 8, 1});
            ReshapePanelAsContours(*panel, test.fContours);
            clicked = panel;
        }
        clicked->Metadata()->Set("html_export_click_action", "frame:60");

        QK_BaseImage render;
        ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &render, kWidth, false), 0);
        const std::string folder = files.Path("site");
        ASSERT_TRUE(ExportSite(*doc, folder));
        // One click on the shape goes to frame 60, one elsewhere plays from the start; nor does the click test differ
        // from the render anywhere off the outline's line.
        ExpectClickedWhereRendered(folder, render, kSky, test.fClicks);
    }
}

/// Art that shows nothing at its page's first frame is pictured where it first shows, and takes clicks there: its
/// click outline was taken at the first frame, where the box still stood to the left, and the page took clicks on
/// the empty place it had left and none on the box it showed.
TEST(WebPlayerPictures, ArtThatShowsLaterTakesClicksWhereItIsPictured) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "later.plix");
    VexoLayer* panel = FramingPanel(*doc);
    VexoLayer* art = NewLayer(*doc, LT_VECTOR, "Art", panel);
    constexpr rgb_color kSky = {110, 190, 235, 255};
    auto shape = std::make_unique<M_Shape>(0);
    // Clear to frame 9, drawn from frame 10, where it has moved 0.9 to the right.
    shape->fMyStyle.fFillCol.SetValue(0, rgb_color{kSky.r, kSky.g, kSky.b, 0});
    shape->fMyStyle.fFillCol.SetValue(9, rgb_color{kSky.r, kSky.g, kSky.b, 0});
    shape->fMyStyle.fFillCol.SetValue(10, kSky);
    shape->fHasOutline = false;
    const std::vector<QK_Vector2> box[] = {{{-0.9f, 0.3f}, {-0.3f, 0.3f}, {-0.3f, -0.3f}, {-0.9f, -0.3f}}};
    DrawContours(*art->VectorMesh(), box, std::move(shape));
    for (const auto& point : art->VectorMesh()->Points()) {
        const QK_Vector2 rest = point->fAnimPos.GetValue(0);
        point->fAnimPos.SetValue(9, rest);
        point->fAnimPos.SetValue(10, rest + QK_Vector2(0.9f, 0));
    }
    art->Metadata()->Set("html_export_click_action", "frame:60");

    QK_BaseImage render;
    ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 15, &render, kWidth, false), 0);
    const std::string folder = files.Path("site");
    ASSERT_TRUE(ExportSite(*doc, folder));
    // The middle of the box as the page shows it, and where it stood at the first frame.
    ExpectClickedWhereRendered(folder, render, kSky, {{196, 120}, {88, 120}});
}

/// A panel whose fill or line is part see-through is as faint as in the program, and so is what its fill lets show of
/// its content: the player was given the colours without their alpha, and drew the panel solid.
TEST(WebPlayerPanels, APanelOfPartOpacityIsAsFaintAsInTheProgram) {
    const struct {
        const char* fName;
        rgb_color fFill;
        rgb_color fLine;
    } kCases[] = {
        {"faint fill", {250, 200, 80, 90}, {0, 0, 0, 255}},     // 16.6 dB before
        {"faint line", {255, 255, 255, 255}, {200, 0, 0, 90}},  // 20.6 dB before
    };
    for (const auto& [name, fill, line] : kCases) {
        SCOPED_TRACE(name);
        MediaFiles files;
        ImageLayer* sky = nullptr;
        const std::unique_ptr<VexoDoc> doc = StoryWithSkyIn(
            files, [](VexoLayer* page) { return PlixUtils::GetPanel(page, 0); }, sky);
        sky->fScale.SetValue(0, {2, 2, 1});
        VexoLayer* panel = sky->Parent();
        auto* photo = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Photo", panel->Parent()));
        photo->SetSourceImage(files.Picture("photo.png", Photograph(240, 180)).c_str());
        photo->fScale.SetValue(0, {2.5f, 2.5f, 1});
        AsGroup(panel->Parent())->MoveLayer(photo, panel);  // under the panel
        M_Shape& outline = *AsGroup(panel)->Layer(0)->VectorMesh()->GetShape(0);
        outline.fMyStyle.fLineWidth = 0.04f;
        outline.fMyStyle.fFillCol.SetValue(0, fill);
        outline.fMyStyle.fLineCol.SetValue(0, line);
        EXPECT_GE(PlayedPsnr(*doc, files), 40);  // 44.7 and 46.0 now
    }
}

/// The ink down a column of `picture` in its upper half, where the panel's top border crosses a background and fill
/// of one grey, in pixels of full black.
float InkAcrossTopBorder(const QK_BaseImage& picture) {
    const int x = picture.Width() / 2;
    const float grey = picture.Row32(0)[x].g;
    float ink = 0;
    for (int y = 0; y < picture.Height() / 2; ++y)
        ink += std::max(0.0f, grey - float(picture.Row32(y)[x].g)) / grey;
    return ink;
}

/// A panel's border lays down the ink of its width and colour, in the movie as in the page: both drew a filled panel's
/// line with its shape and again on top, so that its soft edges, and a see-through line all over, built up on each
/// other (in the movie 0.32 px showed as 0.55, 0.6 px as 0.98, 1.2 px as 1.65, 2 px as 2.23 and 2 px at half alpha
/// as 1.57; in the page as 0.58, 1.01, 1.69, 2.38 and 1.60), where the same panel without a fill, or the edit view,
/// showed the border once.
TEST(WebPlayerPanels, APanelsBorderLaysTheInkOfItsWidth) {
    constexpr rgb_color kGrey = {192, 192, 192, 255};
    const struct {
        float fPixels;
        uint8_t fAlpha;
    } kCases[] = {{0.32f, 255}, {0.6f, 255}, {1.2f, 255}, {2, 255}, {2, 128}};
    for (const bool filled : {true, false}) {
        for (const auto& [pixels, alpha] : kCases) {
            SCOPED_TRACE(testing::Message() << pixels << " px, alpha " << int(alpha) << (filled ? ", filled" : ""));
            MediaFiles files;
            const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "border.plix");
            doc->SetBackCol(kGrey);
            VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(doc.get()), 0);
            M_Shape& outline = *AsGroup(panel)->Layer(0)->VectorMesh()->GetShape(0);
            outline.fHasFill = filled;
            outline.fMyStyle.fFillCol.SetValue(0, kGrey);
            outline.fMyStyle.fLineCol.SetValue(0, rgb_color{0, 0, 0, alpha});
            outline.fMyStyle.fLineWidth = pixels / kHeight;
            const float expected = pixels * float(alpha) / 255;
            QK_BaseImage render;
            ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &render, kWidth, false), 0);
            EXPECT_NEAR(InkAcrossTopBorder(render), expected, 0.08f);
            EXPECT_NEAR(InkAcrossTopBorder(PlayedFrame(*doc, files, 1)), expected, 0.08f);
        }
    }
}

/// A panel whose outline has shrunk to a point has no area to fill or mask and no length to stroke: it shows nothing,
/// not even its thick line or the picture in it, in the program as in the player.
TEST(WebPlayerPanels, APanelWithoutAreaShowsNothing) {
    // Nor does one only just larger than a point, too small for the rounding of its outline's coordinates to tell a
    // direction, which drew a black blot; its outline may tint a pixel by a step.
    const struct {
        VexoLayer* (*fAddPanel)(VexoLayer* page);
        int fTint;
    } cases[] = {
        {[](VexoLayer* page) { return PlixUtils::AddPanel(page, 0, 0, false); }, 0},
        {[](VexoLayer* page) { return PlixUtils::AddPanel(page, 1e-6f, 1e-6f, false); }, 1},
    };
    for (const auto& test : cases) {
        MediaFiles files;
        ImageLayer* picture = nullptr;
        const std::unique_ptr<VexoDoc> doc = StoryWithSkyIn(files, test.fAddPanel, picture);
        VexoLayer* panel = picture->Parent();
        AsGroup(panel)->Layer(0)->VectorMesh()->GetShape(0)->fMyStyle.fLineWidth = 0.05f;

        QK_BaseImage render;
        ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &render, kWidth, false), 0);
        QK_BaseImage without;
        panel->SetVisible(false);
        ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &without, kWidth, false), 0);
        EXPECT_LE(MaxDifference(render.Image(), without.Image()), test.fTint) << test.fTint;
        panel->SetVisible(true);
        EXPECT_GE(Psnr(PlayedFrame(*doc, files, 1), render), 40) << test.fTint;
    }
}

/// A panel behind the eye shows nothing, and one turned across it only what of it lies in front, as in the program, and
/// they take clicks only there: its outline, projected whole through the eye, filled the frame with the panel's colour
/// or its line's, and took clicks anywhere. Nor does the line of one turned away, whose near edge comes close to the
/// eye, fill the frame: its width was measured a unit up from a corner, which reached to the eye.
TEST(WebPlayerPanels, APanelBehindOrAcrossTheEyeShowsAndTakesClicksOnlyInFront) {
    constexpr struct {
        float fTurnX;
        float fTurnY;
        QK_Vector3 fPlace;              // the camera is 3.73 from the page
        std::array<float, 3> fClicked;  // at the right edge, the middle and the top left corner of the frame
    } kCases[] = {{0, 0, {0.3f, 0, 3.75f}, {0, 0, 0}},
                  {0, 1.4f, {0.6f, 0, 1.5f}, {1, 0, 0}},
                  {1.4f, 0, {0, 0.5f, 1.5f}, {0, 0, 1}}};
    for (const auto& [turnX, turnY, place, clicked] : kCases) {
        SCOPED_TRACE(testing::Message() << turnX << " " << turnY);
        MediaFiles files;
        ImageLayer* picture = nullptr;
        const std::unique_ptr<VexoDoc> doc = StoryWithSkyIn(
            files, [](VexoLayer* page) { return PlixUtils::GetPanel(page, 0); }, picture);
        picture->SetSourceImage(files.Picture("photo.png", Photograph(64, 64)).c_str());
        picture->fScale.SetValue(0, {4, 4, 1});
        VexoLayer* panel = picture->Parent();
        panel->fScale.SetValue(0, {2.5f, 2.5f, 1});
        panel->fRotationX.SetValue(0, turnX);
        panel->fRotationY.SetValue(0, turnY);
        panel->fTranslation.SetValue(0, place);
        panel->Metadata()->Set("html_export_click_action", "https://example.com/");

        EXPECT_GE(PlayedPsnr(*doc, files), 24);  // 1 to 12 before
        const std::vector<float> played =
            NumbersPlayed(files.Path("site"),
                          "[[310, 120], [160, 120], [10, 10]].map((p) => "
                          "qk.views[0].renderer.ClickableAt(p[0], p[1], 1) === null ? 0 : 1)");
        EXPECT_EQ(played, std::vector<float>(clicked.begin(), clicked.end()));
    }
}

/// A see-through story stays see-through in a crossfade, as in the frames before and after it; the panel, opaque on
/// both pages, stays opaque.
TEST(WebPlayerFlags, ASeeThroughStoryKeepsItsBackgroundClearInATransition) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "seethrough.plix", 2);
    VexoLayer* first = PlixUtils::GetPage(doc.get(), 0);
    PlixUtils::SetPageDuration(first, 48);
    first->Metadata()->Set(kTransitionKey, 100);
    doc->Layer(0)->Metadata()->Set("transparent_background", true);
    const PlaybackTiming timing(*doc);
    for (const int frame : {10, 43, 60}) {
        SCOPED_TRACE(frame);
        const QK_BaseImage canvas = PlayedFrame(*doc, files, frame);
        ASSERT_EQ(canvas.Width(), kWidth);
        EXPECT_EQ(ColorAt(canvas, 0, 0).a, 0);
        EXPECT_EQ(ColorAt(canvas, kWidth - 1, kHeight - 1).a, 0);
        EXPECT_EQ(ColorAt(canvas, kWidth / 2, kHeight / 2).a, 255);
    }
}

/// A see-through story crumbles as an opaque one does: the incoming page comes through the clear pixels of the
/// outgoing one as through its background, where it stayed clear until the transition had ended.
TEST(WebPlayerFlags, ASeeThroughStoryCrumblesItsClearPixelsToo) {
    QK_ImageIo::InitImageLoader();
    for (const bool seeThrough : {false, true}) {
        SCOPED_TRACE(seeThrough ? "see-through" : "opaque");
        MediaFiles files;
        const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "crumble.plix", 2);
        doc->SetBackCol({40, 40, 60, 255});
        VexoLayer* first = PlixUtils::GetPage(doc.get(), 0);
        PlixUtils::SetPageDuration(first, 24);
        first->Metadata()->Set(kTransitionKey, kTransitionCrumble);
        first->Metadata()->Set(kTransitionDurationKey, 8);  // from frame 17 to the second page's first, 25
        // The second page's panel covers the frame, where the first page is clear too.
        VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::GetPage(doc.get(), 1), 0);
        PlixUtils::PanelMesh(panel)->GetShape(0)->fMyStyle.fFillCol.SetValue(0, kGreen);
        panel->fScale.SetValue(0, {3, 3, 1});
        doc->Layer(0)->Metadata()->Set("transparent_background", seeThrough);
        const PlaybackTiming timing(*doc);
        EXPECT_THAT(ColorAt(PlayedFrame(*doc, files, 23), 0, 0), IsNearColor(kGreen, 8));
    }
}

/// A see-through story fades as an opaque one does, shown over its background: the outgoing page's clear pixels
/// stayed clear, so that half-way the page was not all black or white.
TEST(WebPlayerFlags, ASeeThroughStoryFadesItsClearPixelsToo) {
    QK_ImageIo::InitImageLoader();
    constexpr rgb_color kBackground = {200, 120, 40, 255};
    for (const int transition : {kTransitionFadeToBlack, kTransitionFadeToWhite}) {
        MediaFiles files;
        const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "fade.plix", 2);
        doc->SetBackCol(kBackground);
        VexoLayer* first = PlixUtils::GetPage(doc.get(), 0);
        PlixUtils::SetPageDuration(first, 24);
        first->Metadata()->Set(kTransitionKey, transition);
        first->Metadata()->Set(kTransitionDurationKey, 8);  // from frame 17 to the second page's first, 25
        const PlaybackTiming timing(*doc);
        // A quarter of the way, and half-way, where the page is all black or white.
        for (const int frame : {19, 21}) {
            SCOPED_TRACE(testing::Message() << "transition " << transition << ", frame " << frame);
            doc->Layer(0)->Metadata()->Set("transparent_background", false);
            const rgb_color opaque = ColorAt(PlayedFrame(*doc, files, frame), 0, 0);
            doc->Layer(0)->Metadata()->Set("transparent_background", true);
            const rgb_color seeThrough = ColorAt(PlayedFrame(*doc, files, frame), 0, 0);
            EXPECT_THAT(ShownOver(seeThrough, kBackground), IsNearColor(opaque, 8));
            if (frame == 21) {
                EXPECT_EQ(seeThrough.a, 255);
            }
        }
    }
}

// A fade darkens or lightens every pixel by the same share of lightness, so that dark tones are gone first, and a
// crumble lets the incoming page through where the outgoing one has middle tones: the player draws both as the program
// does, before and after the half-way point at which a fade changes pages.
TEST(WebPlayerTransitions, AFadeOrACrumbleLooksAsTheProgramDrawsIt) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    for (const int transition : {kTransitionFadeToBlack, kTransitionFadeToWhite, kTransitionCrumble}) {
        SCOPED_TRACE(transition);
        const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "transition.plix", 2);
        doc->SetBackCol({40, 40, 60, 255});
        VexoLayer& first = *PlixUtils::GetPage(doc.get(), 0);
        PlixUtils::SetPageDuration(&first, 24);
        PlixUtils::SetPageDuration(PlixUtils::GetPage(doc.get(), 1), 24);
        first.Metadata()->Set(kTransitionKey, transition);
        first.Metadata()->Set(kTransitionDurationKey, 8);  // from frame 17 to the second page's first, 25
        auto* photo = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Photo", PlixUtils::GetPanel(&first, 0)));
        photo->SetSourceImage(files.Picture("photo.png", Photograph(240, 180)).c_str());
        photo->fScale.SetValue(0, {1.6f, 1.6f, 1});
        VexoLayer* art = NewBoxLayer(*doc, "Art", 0.6f, 0.4f, PlixUtils::GetPage(doc.get(), 1));
        art->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(0, rgb_color{230, 160, 30, 255});
        const PlaybackTiming timing(*doc);
        for (const int frame : {20, 22}) {
            SCOPED_TRACE(frame);
            ExpectPlayedAsRendered(*doc, files, frame);
        }
    }
}

/// A switch in a panel renders into the panel's picture, which reaches beyond the frame by the effects' margin. Its
/// wipes and iris ran across that picture, so that the wipe came into view late and ran faster, and the iris was wider;
/// the page's wipes ran across the frame. Now both run across the frame, as they do for a switch on the page.
TEST(WebPlayerTransitions, ASwitchInAPanelWipesAcrossTheFrame) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    for (const int transition : {kTransitionHorizontalWipe, kTransitionVerticalWipe, kTransitionIrisWipe}) {
        SCOPED_TRACE(transition);
        const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "switch.plix");
        doc->SetBackCol({40, 40, 60, 255});
        VexoLayer* page = PlixUtils::GetPage(doc.get(), 0);
        PlixUtils::SetPageDuration(page, 36);
        auto* choice = static_cast<SwitchLayer*>(NewLayer(*doc, LT_SWITCH, "Switch", PlixUtils::GetPanel(page, 0)));
        auto* photo = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Photo", choice));
        photo->SetSourceImage(files.Picture("photo.png", Photograph(240, 180)).c_str());
        photo->fScale.SetValue(0, {1.6f, 1.6f, 1});
        VexoLayer* box = NewBoxLayer(*doc, "Box", 0.6f, 0.4f, choice);
        box->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(0, rgb_color{230, 160, 30, 255});
        choice->SwitchValues()->SetValue(0, "Photo");
        choice->SwitchValues()->SetValue(24, "Box");
        InterpSetting interp;
        choice->SwitchValues()->GetKeyInterpByID(0, interp);
        interp.interpMode = transition;
        interp.hold = 12;  // from frame 12 to the key at 24
        choice->SwitchValues()->SetKeyInterpByID(0, interp);
        const PlaybackTiming timing(*doc);
        for (const int frame : {14, 18, 22}) {
            SCOPED_TRACE(frame);
            ExpectPlayedAsRendered(*doc, files, frame);
        }
    }
}

/// A switch over other art, in a panel or on the page, drew its transitions over the story's background and so hid
/// that art for their length; the program now keeps it beneath, and the player does as the program, in every
/// transition.
TEST(WebPlayerTransitions, ASwitchOverArtKeepsItBeneathItsTransitions) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    for (const bool inPanel : {true, false}) {
        for (const int transition : {kTransitionCrossfade, kTransitionHorizontalWipe, kTransitionCrumble,
                                     kTransitionFadeToBlack, kTransitionIrisWipe}) {
            SCOPED_TRACE(testing::Message() << (inPanel ? "in the panel" : "on the page") << ", " << transition);
            const std::unique_ptr<VexoDoc> doc = SwitchOverArt(inPanel, transition);
            doc->SetPath(files.Path("switch.plix").c_str());
            const PlaybackTiming timing(*doc);
            ExpectPlayedAsRendered(*doc, files, 19);
            // The fades and the iris darken the switch's whole target, as a page's do, and are black half-way.
            if (KeepsClearPixelsClear(transition)) {
                EXPECT_THAT(ColorAt(PlayedFrame(*doc, files, 19), 60, 120), IsNearColor(kArtUnderSwitch, 4));
            }
        }
    }
}

/// A switch's children that multiply the art beneath them were laid normally for the length of a transition, in the
/// program and the player alike: the boxes covered the art for 12 frames and multiplied it again after the key.
TEST(WebPlayerTransitions, ASwitchsChildrenKeepTheirBlendModeThroughItsTransitions) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    for (const int transition : {kTransitionCrossfade, kTransitionHorizontalWipe, kTransitionFadeToBlack}) {
        SCOPED_TRACE(transition);
        const std::unique_ptr<VexoDoc> doc = SwitchOverArt(false, transition);
        for (const char* child : {"Red", "Orange"})
            LayerNamed(*doc, child)->SetBlendingMode(BM_MULTIPLY);
        doc->SetPath(files.Path("switch.plix").c_str());
        const PlaybackTiming timing(*doc);
        for (const int frame : {16, 19}) {
            SCOPED_TRACE(frame);
            ExpectPlayedAsRendered(*doc, files, frame);
            QK_BaseImage render;
            ASSERT_EQ(RenderSingleFrameToImage(doc.get(), frame, &render, kWidth, false), 0);
            const QK_BaseImage played = PlayedFrame(*doc, files, frame);
            // Where both boxes lie, and where only the orange one does.
            for (const int x : {160, 180})
                EXPECT_THAT(ColorAt(played, x, 120), IsNearColor(ColorAt(render, x, 120), 4)) << x;
        }
    }
}

/// A switch's fade over art darkens or lightens that art as a page's fade does, by its own lightness, whatever the
/// story's background and however the children blend, on the page and in a panel alike. Beside children laid
/// normally, the art was covered by the faded background with the cover it needs to show over the background: over a
/// black one, none, so that the art stayed lit while a fade to black went through black; over a white one, a fade to
/// black was still grey half-way. In a panel, where the switch is drawn apart from the panel's art, that was so for
/// children of every blend mode.
TEST(WebPlayerTransitions, ASwitchsFadeMovesTheLightnessOfTheArtBeneathIt) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    for (const int transition : {kTransitionFadeToBlack, kTransitionFadeToWhite}) {
        std::optional<rgb_color> fading;  // beside the boxes, a quarter of the way in, as the first story shows it
        for (const bool inPanel : {false, true}) {
            for (const rgb_color background :
                 {rgb_color{40, 40, 60, 255}, rgb_color{0, 0, 0, 255}, rgb_color{255, 255, 255, 255}}) {
                for (const bool multiplies : {true, false}) {
                    SCOPED_TRACE(testing::Message()
                                 << transition << (inPanel ? ", in a panel" : ", on the page") << ", background "
                                 << int(background.r) << ", " << (multiplies ? "multiplying" : "normal"));
                    const std::unique_ptr<VexoDoc> doc = SwitchOverArt(inPanel, transition);
                    doc->SetBackCol(background);
                    for (const char* child : {"Red", "Orange"})
                        LayerNamed(*doc, child)->SetBlendingMode(multiplies ? BM_MULTIPLY : BM_NORMAL);
                    doc->SetPath(files.Path("switch.plix").c_str());
                    const PlaybackTiming timing(*doc);
                    QK_BaseImage quarter, half;
                    ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 15, &quarter, kWidth, false), 0);
                    ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 18, &half, kWidth, false), 0);
                    if (!fading)
                        fading = ColorAt(quarter, 60, 120);
                    EXPECT_THAT(ColorAt(quarter, 60, 120), IsNearColor(*fading, 2));
                    const uint8_t end = transition == kTransitionFadeToBlack ? 0 : 255;
                    EXPECT_THAT(ColorAt(half, 60, 120), IsNearColor(rgb_color{end, end, end, 255}, 2));
                    for (const int frame : {15, 18}) {
                        const QK_BaseImage played = PlayedFrame(*doc, files, frame);
                        const QK_BaseImage& render = frame == 15 ? quarter : half;
                        for (const int x : {60, 160, 180})
                            EXPECT_THAT(ColorAt(played, x, 120), IsNearColor(ColorAt(render, x, 120), 4))
                                << frame << ", " << x;
                    }
                }
            }
        }
        // The green's lightness moves by 28 of 255 there, as a page's fade moves it.
        const rgb_color moved =
            transition == kTransitionFadeToBlack ? rgb_color{31, 153, 31, 255} : rgb_color{77, 219, 77, 255};
        EXPECT_THAT(*fading, IsNearColor(moved, 2));
    }
}

/// How many pixels of the middle row lie well between the red of the background and that of the box.
int SoftPixels(const QK_BaseImage& image) {
    int soft = 0;
    for (int x = 0; x < image.Width(); ++x) {
        const int red = ColorAt(image, x, image.Height() / 2).r;
        soft += red > 40 + 20 && red < 230 - 20;
    }
    return soft;
}

/// A blur grows with the layer as it is shown, unless the layer has no scale compensation.
TEST(WebPlayerBlur, ABlurIsAsWideAsInTheProgram) {
    QK_ImageIo::InitImageLoader();
    constexpr struct {
        float fScale;
        bool fCompensated;
    } kCases[] = {{1, true}, {2, true}, {2, false}};
    for (const auto& [scale, compensated] : kCases) {
        SCOPED_TRACE(testing::Message() << "scale " << scale << (compensated ? "" : ", uncompensated"));
        MediaFiles files;
        VexoDoc doc;
        SetUpPlainDoc(doc, files, "blur.plix", {40, 40, 60, 255});
        VexoLayer* group = NewLayer(doc, LT_GROUP, "Soft");
        group->fScale.SetValue(0, {scale, scale, 1});
        group->fBlur.SetValue(0, 0.01f);
        group->fBlur.SetValue(10, 0.012f);
        group->SetScaleCompensation(compensated);
        M_Shape& shape = *NewBoxLayer(doc, "Box", 0.4f, 0.4f, group)->VectorMesh()->GetShape(0);
        shape.fMyStyle.fFillCol.SetValue(0, rgb_color{230, 40, 60, 255});
        shape.fHasOutline = false;

        QK_BaseImage render;
        ASSERT_EQ(RenderSingleFrameToImage(&doc, 1, &render, kWidth, false), 0);
        const QK_BaseImage canvas = PlayedFrame(doc, files, 1);
        EXPECT_GE(SoftPixels(render), 10);
        EXPECT_NEAR(SoftPixels(canvas), SoftPixels(render), 2);
    }
}

/// How many pixels of the middle row are red.
int RedPixels(const QK_BaseImage& image) {
    int red = 0;
    for (int x = 0; x < image.Width(); ++x) {
        const rgb_color color = ColorAt(image, x, image.Height() / 2);
        red += color.r > 200 && color.g < 80 && color.b < 80;
    }
    return red;
}

/// A picture of `pixels` alone in `doc`, on white, that throws a hard red shadow `offset` to its right.
ImageLayer* ShadowedPicture(VexoDoc& doc, MediaFiles& files, const QK_BaseImage& pixels, float offset) {
    SetUpPlainDoc(doc, files, "shadow.plix", {255, 255, 255, 255});
    auto* picture = static_cast<ImageLayer*>(NewLayer(doc, LT_IMAGE, "Photo"));
    picture->SetSourceImage(files.Picture("photo.png", pixels).c_str());
    ThrowRedShadow(*picture, offset);
    return picture;
}

/// A picture's shadow is drawn into the picture that the export writes for it, and was cut off at the edge of the
/// margin that the picture keeps around the layer: thrown as far as half the picture's width, it lost most of itself.
TEST(WebPlayerPictures, AShadowThrownFarIsWholeInThePicture) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    VexoDoc doc;
    ShadowedPicture(doc, files, SolidImage(60, 60, {0, 0, 255, 255}), 0.3f);

    QK_BaseImage render;
    ASSERT_EQ(RenderSingleFrameToImage(&doc, 1, &render, kWidth, false), 0);
    const int rendered = RedPixels(render);
    EXPECT_GE(rendered, 50);
    EXPECT_NEAR(RedPixels(PlayedFrame(doc, files, 1)), rendered, 3);
}

/// The player draws a group's layers one by one, with the group's blur and opacity alone: a group's own shadow is not
/// in the page, and the export names the group among those shown without some of their effects; a group that has only
/// a blur and an opacity is shown as in the program, and is not named.
TEST(WebPlayerPictures, AGroupsShadowIsLeftOutOfThePageAndTheExportSaysSo) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    VexoDoc doc;
    SetUpPlainDoc(doc, files, "groups.plix", {255, 255, 255, 255});
    VexoLayer* shadowed = NewLayer(doc, LT_GROUP, "Shadowed");
    ThrowRedShadow(*shadowed, 0.1f);
    VexoLayer* soft = NewLayer(doc, LT_GROUP, "Soft");
    soft->fBlur.SetValue(0, 0.004f);
    soft->fAlpha.SetValue(0, 0.6f);
    soft->fTranslation.SetValue(0, {0, 0.3f, 0});
    for (VexoLayer* group : {shadowed, soft}) {
        M_Shape& shape = *NewBoxLayer(doc, "Box", 0.3f, 0.2f, group)->VectorMesh()->GetShape(0);
        shape.fMyStyle.fFillCol.SetValue(0, rgb_color{0, 0, 255, 255});
        shape.fHasOutline = false;
    }

    QK_BaseImage render;
    ASSERT_EQ(RenderSingleFrameToImage(&doc, 1, &render, kWidth, false), 0);
    EXPECT_GE(RedPixels(render), 20);
    const std::string site = files.Path("site");
    std::vector<std::string> named;
    ASSERT_TRUE(ExportSite(doc, site, {}, &named));
    EXPECT_THAT(named, testing::ElementsAre("Shadowed"));
    EXPECT_EQ(RedPixels(PlayedCanvas(site, files, 1)), 0);

    // Without the shadow, the page shows what the program does.
    shadowed->fLayerShadow.SetValue(0, false);
    std::filesystem::remove_all(site);
    named.clear();
    ASSERT_TRUE(ExportSite(doc, site, {}, &named));
    EXPECT_THAT(named, testing::IsEmpty());
    ExpectPlayedAsRendered(doc, files, 1);
}

/// A picture with a shadow, which the export draws into the picture it writes, keeps as many pixels across the layer
/// as its source has, and so looks as in the program: the written picture kept the source's size, so that the layer
/// got 91 of its 128 pixels with a short shadow and 60 with one that reached past the picture's margin, and a small
/// shadow showed soft and short beside the layer's blurred edge (30 and 32 dB).
TEST(WebPlayerPictures, APictureWithAShadowKeepsThePixelsOfItsSource) {
    QK_ImageIo::InitImageLoader();
    for (const float offset : {0.02f, 0.3f}) {
        SCOPED_TRACE(offset);
        MediaFiles files;
        VexoDoc doc;
        const ImageLayer* picture = ShadowedPicture(doc, files, Photograph(128, 128), offset);

        EXPECT_GE(PlayedPsnr(doc, files), 40);
        const std::vector<float> played =
            NumbersPlayed(files.Path("site"), "((l) => [l.image.naturalWidth / l.width])(qk.views[0].doc.layers[0])");
        ASSERT_EQ(played.size(), 1u);
        EXPECT_NEAR(played[0] * picture->Width(), 128, 2);
    }
}

/// The effects of a picture that the player cannot draw are drawn into the picture that the export writes for it,
/// as its shadow is: a tinted picture showed untinted, and one with a threshold, a shift of its colours or auto
/// shading without them (17 to 29 dB).
TEST(WebPlayerPictures, APicturesEffectsShowInThePage) {
    QK_ImageIo::InitImageLoader();
    const std::function<void(ImageLayer&, MediaFiles&)> effects[] = {
        [](ImageLayer& layer, MediaFiles&) {
            layer.fLayerColorOn.SetValue(0, true);
            layer.fLayerColor.SetValue(0, rgb_color{0, 128, 255, 160});
        },
        [](ImageLayer& layer, MediaFiles&) { layer.fThreshold.SetValue(0, 0.5f); },
        [](ImageLayer& layer, MediaFiles& files) {
            layer.SetHsvImage(files.Picture("shift.png", SolidImage(8, 8, {200, 128, 60, 255})).c_str());
        },
        [](ImageLayer& layer, MediaFiles&) { layer.fAmbientOcclusion.SetValue(0, 0.3f); },
    };
    for (size_t index = 0; index < std::size(effects); ++index) {
        SCOPED_TRACE(index);
        MediaFiles files;
        VexoDoc doc;
        doc.SetShape(kWidth, kHeight);
        doc.SetBackCol({255, 255, 255, 255});
        doc.SetPath(files.Path("effects.plix").c_str());
        auto* picture = static_cast<ImageLayer*>(NewLayer(doc, LT_IMAGE, "Photo"));
        picture->SetSourceImage(files.Picture("photo.png", Photograph(96, 96)).c_str());
        effects[index](*picture, files);

        EXPECT_GE(PlayedPsnr(doc, files), 36);
    }
}

/// Effects keyed to change are drawn into a picture for each frame at which the layer's picture changes, and the page
/// shows each from its frame on, for a photo and for vector art: both showed their effects at every frame as they
/// were at the frame the story was exported at.
TEST(WebPlayerPictures, EffectsThatChangeShowAsTheyAreAtEachFrame) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    const std::unique_ptr<VexoDoc> story = PlayerSizedStory(files, "changing.plix");
    VexoDoc& doc = *story;
    VexoLayer* page = PlixUtils::CurrentPage(&doc);
    auto* picture = static_cast<ImageLayer*>(NewLayer(doc, LT_IMAGE, "Photo", page));
    picture->SetSourceImage(files.Picture("photo.png", Photograph(96, 96)).c_str());
    picture->SetAnimatedLayerEffects(true);
    picture->fLayerColorOn.SetValue(0, true);
    picture->fLayerColor.SetValue(0, rgb_color{0, 128, 255, 0});
    picture->fLayerColor.SetValue(8, rgb_color{0, 128, 255, 220});
    picture->fThreshold.SetValue(10, 0);
    picture->fThreshold.SetValue(14, 0.5f);
    VexoLayer* box = NewBoxLayer(doc, "Box", 0.3f, 0.3f, page);
    box->fTranslation.SetValue(0, {0.5f, 0.3f, 0});
    box->SetAnimatedLayerEffects(true);
    box->fLayerOutline.SetValue(6, true);
    box->fOutlineWidth.SetValue(6, 0.02f);
    box->fOutlineColor.SetValue(12, rgb_color{255, 0, 0, 255});

    for (const int frame : {1, 5, 9, 16}) {
        QK_BaseImage render;
        ASSERT_EQ(RenderSingleFrameToImage(&doc, frame, &render, kWidth, false), 0);
        EXPECT_GE(Psnr(PlayedFrame(doc, files, frame), render), 36) << frame;  // 16 to 20 before
    }
}

/// The pictures of effects that change are drawn at the frames of the layer they are shown at, for a layer moved in
/// time either way, one on a later page and one in a group moved in time: they were drawn at the document's frame of
/// the same number, so that the page showed each the layer's offset too late or too early.
TEST(WebPlayerPictures, EffectsThatChangeShowAtTheirFramesInALayerMovedInTime) {
    QK_ImageIo::InitImageLoader();
    struct Case {
        const char* name;
        int page;
        int layerOffset;
        int groupOffset;
    };
    for (const Case& moved :
         {Case{"later", 0, -6, 0}, Case{"earlier", 0, 5, 0}, Case{"second page", 1, 0, 0}, Case{"group", 0, 0, -7}}) {
        SCOPED_TRACE(moved.name);
        MediaFiles files;
        const std::unique_ptr<VexoDoc> story = PlayerSizedStory(files, "moved.plix", 2);
        VexoDoc& doc = *story;
        for (int index = 0; index < 2; ++index)
            PlixUtils::SetPageDuration(PlixUtils::GetPage(&doc, index), 24);
        VexoLayer* page = PlixUtils::GetPage(&doc, moved.page);
        VexoLayer* parent = page;
        if (moved.groupOffset != 0) {
            parent = NewLayer(doc, LT_GROUP, "Group", page);
            parent->SetTimingOffset(moved.groupOffset);
        }
        VexoLayer* box = NewBoxLayer(doc, "Box", 0.6f, 0.6f, parent);
        box->SetAnimatedLayerEffects(true);
        box->fLayerColorOn.SetValue(0, true);
        box->fLayerColor.SetValue(1, rgb_color{0, 160, 255, 0});
        box->fLayerColor.SetValue(13, rgb_color{0, 160, 255, 255});
        box->SetTimingOffset(moved.layerOffset);

        const PlaybackTiming timing(doc);
        for (const int layerFrame : {7, 9, 11}) {
            const int frame = layerFrame - box->TotalTimingOffset();
            QK_BaseImage render;
            ASSERT_EQ(RenderSingleFrameToImage(&doc, frame, &render, kWidth, false), 0);
            EXPECT_GE(Psnr(PlayedFrame(doc, files, frame), render), 36) << frame;
        }
    }
}

/// A box whose colour is keyed to change from frame 1 to 13, on the story's page.
VexoLayer* TintedBox(VexoDoc& doc) {
    VexoLayer* box = NewBoxLayer(doc, "Box", 0.6f, 0.6f, PlixUtils::CurrentPage(&doc));
    box->SetAnimatedLayerEffects(true);
    box->fLayerColorOn.SetValue(0, true);
    box->fLayerColor.SetValue(1, rgb_color{0, 160, 255, 0});
    box->fLayerColor.SetValue(13, rgb_color{0, 160, 255, 255});
    return box;
}

/// An export into the folder of one before leaves the pictures of effects that change that one export leaves, and the
/// page shows the story as it is now: each export added them anew, under new names, so that the folder grew without
/// end.
TEST(WebPlayerPictures, AnExportIntoTheFolderOfOneBeforeReplacesItsPicturesOfChangingEffects) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    const std::unique_ptr<VexoDoc> story = PlayerSizedStory(files, "again.plix");
    VexoLayer* box = TintedBox(*story);
    const std::string once = files.Path("once");
    const std::string again = files.Path("again");
    ASSERT_TRUE(ExportSite(*story, again));
    // The change now ends sooner, so fewer pictures are needed than the export before wrote.
    box->fLayerColor.SetValue(5, rgb_color{0, 160, 255, 255});
    for (int run = 0; run < 2; ++run) {
        std::filesystem::remove_all(again + "/pvplayer");
        ASSERT_TRUE(ExportSite(*story, again));
    }
    ASSERT_TRUE(ExportSite(*story, once));
    const auto framePictures = [](const std::string& folder) {
        std::vector<std::string> names = FilesIn(folder + "/images");
        std::erase_if(names, [](const std::string& name) { return !name.starts_with("frames"); });
        return names;
    };
    EXPECT_EQ(framePictures(again), framePictures(once));
    EXPECT_THAT(framePictures(once), AllOf(Contains("frames1_5.png"), Not(Contains("frames1_6.png"))));

    for (const int frame : {3, 9}) {
        QK_BaseImage render;
        ASSERT_EQ(RenderSingleFrameToImage(story.get(), frame, &render, kWidth, false), 0);
        const std::string shot = files.Path("played.png");
        const ProgramResult result =
            RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"),
                        "open:file://" + again + "/index.html?frame=" + std::to_string(frame), "canvas:" + shot});
        ASSERT_EQ(result.status, 0) << result.output;
        QK_BaseImage played;
        ASSERT_EQ(QK_ImageIo::LoadImage(shot.c_str(), &played), 0);
        EXPECT_GE(Psnr(played, render), 36) << frame;
    }
}

/// When the layer cannot be drawn at a frame partway, it falls back to its one picture and the pictures of the frames
/// before are taken away again: they stayed in the folder, used by nothing.
TEST(WebPlayerPictures, AFrameThatCannotBeDrawnLeavesNoPicturesOfChangingEffects) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    const std::unique_ptr<VexoDoc> story = PlayerSizedStory(files, "collapsing.plix");
    VexoLayer* box = TintedBox(*story);
    // At frame 9 the box shrinks to a point, and has no picture there.
    for (const auto& shape : box->VectorMesh()->Shapes())
        shape->fHasOutline = false;
    for (const auto& point : box->VectorMesh()->Points()) {
        const QK_Vector2 at = point->fAnimPos.GetValue(0);
        point->fAnimPos.SetValue(8, at);
        point->fAnimPos.SetValue(9, {});
        point->fAnimPos.SetValue(10, at);
    }
    const std::string folder = files.Path("site");
    ASSERT_TRUE(ExportSite(*story, folder));
    EXPECT_EQ(FilesIn(folder + "/images"), std::vector<std::string>{"vector1.png"});
}

/// A picture behind the eye is not drawn, as in the program, nor does it take clicks: the player drew it mirrored
/// across the whole frame, and ran its click action for a click anywhere on it. Vector art reaches the player as a
/// picture too.
TEST(WebPlayerPictures, APictureBehindTheEyeIsNotDrawn) {
    QK_ImageIo::InitImageLoader();
    constexpr struct {
        bool fPhotograph;
        float fDepth;  // the camera is 3.73 from the page
    } kCases[] = {{false, 50}, {true, 3.75f}};
    for (const auto& [photograph, depth] : kCases) {
        SCOPED_TRACE(testing::Message() << (photograph ? "photograph" : "art") << " at " << depth);
        MediaFiles files;
        const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "behind.plix");
        doc->SetBackCol({40, 40, 60, 255});
        VexoLayer* page = PlixUtils::CurrentPage(doc.get());
        VexoLayer* layer = NewBoxLayer(*doc, "Art", 0.6f, 0.4f, page);
        layer->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(0, rgb_color{230, 160, 30, 255});
        if (photograph) {
            auto* picture = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Photo", page));
            picture->SetSourceImage(files.Picture("photo.png", Photograph(240, 180)).c_str());
            layer = picture;
        }
        layer->fScale.SetValue(0, {2, 2, 1});
        layer->fTranslation.SetValue(0, {0.3f, 0, depth});
        layer->Metadata()->Set("html_export_click_action", "https://example.com/");

        QK_BaseImage render;
        ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &render, kWidth, false), 0);
        EXPECT_GE(Psnr(PlayedFrame(*doc, files, 1), render), 40);
        // Away from the art in front, nothing takes a click.
        const std::vector<float> played =
            NumbersPlayed(files.Path("site"), "[qk.views[0].renderer.ClickableAt(40, 40, 1) === null ? 1 : 0]");
        EXPECT_EQ(played, std::vector<float>{1});
    }
}

/// A story of the player's size, saved in `files` under `name`, with a photograph named "Photo" on its page.
std::unique_ptr<VexoDoc> StoryWithPhoto(MediaFiles& files, const char* name, ImageLayer*& photo) {
    std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, name);
    photo = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Photo", PlixUtils::CurrentPage(doc.get())));
    photo->SetSourceImage(files.Picture("photo.png", Photograph(240, 180)).c_str());
    return doc;
}

/// A picture turned across the eye takes clicks only where its part in front of the eye is drawn: its corners behind
/// the eye, projected, spread its outline over the background on one side and off the picture on the other.
TEST(WebPlayerPictures, APictureTurnedAcrossTheEyeTakesClicksOnlyWhereItIsDrawn) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    ImageLayer* picture = nullptr;
    const std::unique_ptr<VexoDoc> doc = StoryWithPhoto(files, "turned.plix", picture);
    picture->fScale.SetValue(0, {5, 5, 1});
    picture->fRotationY.SetValue(0, 1.4f);
    picture->fTranslation.SetValue(0, {0.6f, 0, 1.5f});
    picture->Metadata()->Set("html_export_click_action", "https://example.com/");
    // The program shows the part in front as a band down the right of the frame.
    QK_BaseImage render;
    ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &render, kWidth, false), 0);
    const rgb_color band = ColorAt(render, 300, 120), corner = ColorAt(render, 10, 10);
    ASSERT_TRUE(band.r != band.g && corner.r == corner.g) << int(band.r) << " " << int(corner.r);
    const std::string folder = files.Path("site");
    ASSERT_TRUE(ExportSite(*doc, folder));

    const std::vector<float> played =
        NumbersPlayed(folder,
                      "[[300, 120], [300, 20], [10, 10], [160, 230]].map((p) => "
                      "qk.views[0].renderer.ClickableAt(p[0], p[1], 1) === null ? 0 : 1)");
    EXPECT_EQ(played, (std::vector<float>{1, 1, 0, 0}));
}

/// A picture that passes close to the eye looks as in the program: its cells nearest the eye, placed by three of their
/// corners, were drawn as large flat blocks of the wrong colours.
TEST(WebPlayerPictures, APicturePassingCloseToTheEyeLooksAsInTheProgram) {
    QK_ImageIo::InitImageLoader();
    constexpr struct {
        float fTurnX;
        float fTurnY;
    } kCases[] = {{0, 1.5f}, {1.3f, 0}};
    for (const auto& [turnX, turnY] : kCases) {
        SCOPED_TRACE(testing::Message() << turnX << " " << turnY);
        MediaFiles files;
        ImageLayer* picture = nullptr;
        const std::unique_ptr<VexoDoc> doc = StoryWithPhoto(files, "near.plix", picture);
        doc->SetBackCol({70, 90, 200, 255});
        picture->fScale.SetValue(0, {5, 5, 1});
        picture->fRotationX.SetValue(0, turnX);
        picture->fRotationY.SetValue(0, turnY);
        picture->fTranslation.SetValue(0, {0, 0, 2});

        EXPECT_GE(PlayedPsnr(*doc, files), 36);  // 29.6 and 32 before
    }
}

/// A photo that its camera's tag stands on its side is written for the page upright, as an outside viewer shows it,
/// and the page shows it as the program does: the written picture held the pixels as stored.
TEST(WebPlayerPictures, APhotoStandsAsItsOrientationTagSays) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "turned.plix");
    const std::string plain = files.Path("plain.jpg");
    const QK_BaseImage photograph = Photograph(96, 64);
    ASSERT_EQ(QK_ImageIo::SaveImage(plain.c_str(), &photograph, QK_ImageIo::Format_JPEG, 95), kResultOk);
    const std::string photo = files.Write("turned.jpg", WithExif(ReadWholeFile(plain), OrientationTiff(6, "MM")));
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::GetPage(doc.get(), 0), 0);
    static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Turned", panel))->SetSourceImage(photo.c_str());

    EXPECT_GE(PlayedPsnr(*doc, files), 40);
    const std::string upright = files.Path("upright.png");
    ASSERT_EQ(RunProgram({"convert", photo, "-auto-orient", upright}).status, 0);
    QK_BaseImage written, expected;
    ASSERT_EQ(QK_ImageIo::LoadImage(files.Path("site/images/Turned.jpg").c_str(), &written), kResultOk);
    ASSERT_EQ(QK_ImageIo::LoadImage(upright.c_str(), &expected), kResultOk);
    EXPECT_EQ(std::pair(written.Width(), written.Height()), std::pair(64, 96));
    EXPECT_GE(Psnr(written, expected), 35);
}

/// Pixels that are not clear along the four sides of a picture.
int InkedBorder(const QK_BaseImage& picture) {
    int inked = 0;
    for (int y = 0; y < picture.Height(); ++y) {
        const int step = y == 0 || y == picture.Height() - 1 ? 1 : std::max(1, picture.Width() - 1);
        for (int x = 0; x < picture.Width(); x += step)
            inked += picture.Row32(y)[x].a != 0;
    }
    return inked;
}

/// Art turned into a model is pictured whole: the picture covered only the flat art, so that a lathe showed a slice of
/// its ring, and a thick slab lost the rim of its side nearest the eye.
TEST(WebPlayerPictures, ArtTurnedIntoAModelIsPicturedWhole) {
    QK_ImageIo::InitImageLoader();
    constexpr struct {
        int fMode;
        float fThickness;
    } kCases[] = {{VECTOR3D_LATHE, 0.1f}, {VECTOR3D_EXTRUDE, 2}};
    for (const auto& [mode, thickness] : kCases) {
        SCOPED_TRACE(testing::Message() << "mode " << mode);
        MediaFiles files;
        const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "solid.plix");
        auto& art = static_cast<MeshLayer&>(*NewLayer(*doc, LT_VECTOR, "Art", PlixUtils::CurrentPage(doc.get())));
        AddBox(art, {0.15f, -0.15f}, 0.3f, {230, 90, 40, 255}).f3DThickness.SetValue(0, thickness);
        art.f3DMode = mode;
        art.Metadata()->Set("html_export_click_action", "scene:next");
        // The player shows a slab as a flat picture of it, which looks as the program draws it only from the front.
        if (mode == VECTOR3D_LATHE)
            ExpectPlayedAsRendered(*doc, files, 1);
        else
            ASSERT_TRUE(ExportSite(*doc, files.Path("site")));
        QK_BaseImage picture;
        ASSERT_EQ(QK_ImageIo::LoadImage((files.Path("site") + "/images/vector1.png").c_str(), &picture), 0);
        EXPECT_EQ(InkedBorder(picture), 0);
        // Nor are its clicks taken by the flat art's fill, which is not what the picture shows.
        std::string script;
        for (const auto& entry : std::filesystem::directory_iterator(files.Path("site") + "/scripts"))
            script += ReadWholeFile(entry.path());
        EXPECT_THAT(script, Not(HasSubstr("clickShapes")));
    }
}

/// The picture of a line that follows a profile holds the whole wave: it covered the points of the line alone, so that
/// the crests were cut off wherever the profile took the line beyond them.
TEST(WebPlayerPictures, AProfiledLineIsPicturedWhole) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    VexoDoc doc;
    SetUpPlainDoc(doc, files, "wave.plix", {255, 255, 255, 255});
    auto& art = static_cast<MeshLayer&>(*NewLayer(doc, LT_VECTOR, "Wave"));
    AddLine(art, {{-0.9f, 0}, {-0.3f, 0.05f}, {0.3f, -0.05f}, {0.9f, 0}}, 0.02f);
    // The profile, a zigzag, lies in a layer of its own, as the Curve Profile tool lets it.
    auto& holder = static_cast<MeshLayer&>(*NewLayer(doc, LT_VECTOR, "Zigzag"));
    M_Curve& zigzag = AddCurveThrough(holder.fMesh, {{0, 5}, {0.25f, 5.4f}, {0.75f, 4.6f}, {1, 5}});
    art.fMesh.GetCurve(0)->SetProfileCurve(&holder, &zigzag, &doc);
    art.fMesh.GetCurve(0)->fProfileRepeat = 4;

    ASSERT_TRUE(ExportSite(doc, files.Path("site")));
    QK_BaseImage picture;
    ASSERT_EQ(QK_ImageIo::LoadImage((files.Path("site") + "/images/vector1.png").c_str(), &picture), 0);
    EXPECT_EQ(InkedBorder(picture), 0);  // 310 before
    // The player shows the picture as tall as the wave is in the program's frame.
    QK_BaseImage render;
    ASSERT_EQ(RenderSingleFrameToImage(&doc, 1, &render, kWidth, false), 0);
    const QK_BaseImage played = PlayedCanvas(files.Path("site"), files, 1);
    const auto inkedRows = [](const QK_BaseImage& image) {
        int rows = 0;
        for (int y = 0; y < image.Height(); ++y) {
            bool inked = false;
            for (int x = 0; x < image.Width() && !inked; ++x)
                inked = std::max({ColorAt(image, x, y).r, ColorAt(image, x, y).g, ColorAt(image, x, y).b}) < 128;
            rows += inked;
        }
        return rows;
    };
    EXPECT_NEAR(inkedRows(played), inkedRows(render), 4);
}

/// A vector layer without shapes, such as one that holds only a profile, draws nothing: it got a blank picture, which
/// the page loaded for nothing. It is left out, but where the player picks a switch's child by its name, clears its
/// group's mask by it, or takes clicks on it.
TEST(WebPlayerPictures, VectorArtWithoutShapesGetsNoPictureUnlessThePlayerNeedsIt) {
    QK_ImageIo::InitImageLoader();
    const struct {
        const char* fName;
        void (*fSetUp)(VexoDoc& doc, VexoLayer*& parent, std::function<void(VexoLayer&)>& dress);
        int fPictures;
    } kCases[] = {
        {"alone", [](VexoDoc&, VexoLayer*&, std::function<void(VexoLayer&)>&) {}, 1},  // 2 before
        {"in a switch",
         [](VexoDoc& doc, VexoLayer*& parent, std::function<void(VexoLayer&)>&) {
             parent = NewLayer(doc, LT_SWITCH, "Switch");
         },
         2},
        {"clearing its group's mask",
         [](VexoDoc& doc, VexoLayer*& parent, std::function<void(VexoLayer&)>& dress) {
             parent = NewLayer(doc, LT_GROUP, "Group");
             AsGroup(parent)->SetGroupMask(GROUP_MASK_SHOW_ALL);
             dress = [](VexoLayer& layer) { layer.SetMaskingMode(MM_CLEAR_ADD_MASK); };
         },
         2},
        {"taking clicks",
         [](VexoDoc&, VexoLayer*&, std::function<void(VexoLayer&)>& dress) {
             dress = [](VexoLayer& layer) { layer.Metadata()->Set("html_export_click_action", "scene:next"); };
         },
         2},
    };
    for (const auto& test : kCases) {
        SCOPED_TRACE(test.fName);
        MediaFiles files;
        VexoDoc doc;
        SetUpPlainDoc(doc, files, "wave.plix", {255, 255, 255, 255});
        auto& art = static_cast<MeshLayer&>(*NewLayer(doc, LT_VECTOR, "Wave"));
        AddLine(art, {{-0.9f, 0}, {-0.3f, 0.05f}, {0.3f, -0.05f}, {0.9f, 0}}, 0.02f);
        VexoLayer* parent = nullptr;
        std::function<void(VexoLayer&)> dress;
        test.fSetUp(doc, parent, dress);
        auto& holder = static_cast<MeshLayer&>(*NewLayer(doc, LT_VECTOR, "Zigzag", parent));
        if (dress)
            dress(holder);
        M_Curve& zigzag = AddCurveThrough(holder.fMesh, {{0, 0.5f}, {0.25f, 0.9f}, {0.75f, 0.1f}, {1, 0.5f}});
        art.fMesh.GetCurve(0)->SetProfileCurve(&holder, &zigzag, &doc);

        const std::string folder = files.Path("site");
        QK_BaseImage render;
        ASSERT_EQ(RenderSingleFrameToImage(&doc, 1, &render, kWidth, false), 0);
        EXPECT_GE(Psnr(PlayedFrame(doc, files, 1), render), 25);
        int pictures = 0;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/images"))
            pictures += entry.path().extension() == ".png";
        EXPECT_EQ(pictures, test.fPictures);
        std::string script;
        for (const auto& entry : std::filesystem::directory_iterator(folder + "/scripts"))
            script += ReadWholeFile(entry.path());
        EXPECT_EQ(script.find("Zigzag") != std::string::npos, test.fPictures == 2);
    }
}

/// A layer that a group's mask hides takes no clicks where it is hidden: a box masked by a picture on its left took
/// them along its whole length, though it shows only over the picture. A panel was already so.
TEST(WebPlayerPictures, ALayerTakesClicksOnlyWhereTheMaskOfItsGroupShowsIt) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "masked.plix");
    auto* group = static_cast<GroupLayer*>(NewLayer(*doc, LT_GROUP, "Group", PlixUtils::CurrentPage(doc.get())));
    group->SetGroupMask(GROUP_MASK_HIDE_ALL);
    auto* picture = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Mask", group));
    picture->SetSourceImage(files.Picture("photo.png", Photograph(240, 180)).c_str());
    picture->fScale.SetValue(0, {0.3f, 0.4f, 1});
    picture->fTranslation.SetValue(0, {-0.5f, 0, 0});
    picture->SetMaskingMode(MM_ADD_MASK_INVIS);
    VexoLayer* box = NewBoxLayer(*doc, "Box", 1.6f, 0.4f, group);
    box->Metadata()->Set("html_export_click_action", "https://example.com/");
    const std::string folder = files.Path("site");
    ASSERT_TRUE(ExportSite(*doc, folder));

    // The picture covers pixels 64 to 136 across; the box 64 to 256.
    const std::vector<float> played = NumbersPlayed(
        folder,
        "[[100, 120], [232, 120]].map((p) => qk.views[0].renderer.ClickableAt(p[0], p[1], 1) === null ? 0 : 1)");
    EXPECT_EQ(played, (std::vector<float>{1, 0}));
}

/// A group that hides all but what its first layer, vector art, adds to the mask goes to the player as a panel of that
/// outline. When that art masks unseen, its line is not seen either: the player drew it once more on top of the
/// group's content, as it does for a panel's own shape.
TEST(WebPlayerPictures, ArtThatMasksAGroupUnseenShowsNoLineOnTop) {
    QK_ImageIo::InitImageLoader();
    const struct {
        int fMode;
        double fLeastPsnr;
    } kCases[] = {
        {MM_ADD_MASK_INVIS, 38},        // 40.5 now, 23.8 with the line on top
        {MM_CLEAR_ADD_MASK_INVIS, 38},  // as above
        {MM_SUB_MASK_INVIS, 38},        // nothing of the group shows; 21.5 with the line
        {MM_ADD_MASK, 38},              // seen, line and all
    };
    for (const auto& [mode, leastPsnr] : kCases) {
        SCOPED_TRACE(mode);
        MediaFiles files;
        const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "masked.plix");
        auto* group = static_cast<GroupLayer*>(NewLayer(*doc, LT_GROUP, "Group", PlixUtils::CurrentPage(doc.get())));
        group->SetGroupMask(GROUP_MASK_HIDE_ALL);
        auto& disc = static_cast<MeshLayer&>(*NewLayer(*doc, LT_VECTOR, "Disc", group));
        AddDisc(disc, {}, 0.6f, rgb_color{255, 0, 0, 255});
        disc.SetMaskingMode(mode);
        auto* photo = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Photo", group));
        photo->SetSourceImage(files.Picture("photo.png", Photograph(240, 180)).c_str());
        photo->SetMaskingMode(MM_MASKED);
        ASSERT_TRUE(PlixUtils::IsPanel(group));
        EXPECT_GE(PlayedPsnr(*doc, files), leastPsnr);
    }
}

/// What a group masks takes clicks only where its mask is open. The player tested vector art that makes the mask by
/// its whole picture, when the art itself took no clicks: a disc that cuts the mask of a group that shows all shut it
/// in the picture's corners too, beyond the disc, and a disc that adds to the mask of a group that hides all opened it
/// there.
TEST(WebPlayerPanels, WhatAGroupMasksTakesClicksWhereItsArtOpensTheMask) {
    for (const int mode : {MM_SUB_MASK_INVIS, MM_SUB_MASK, MM_ADD_MASK_INVIS}) {
        SCOPED_TRACE(mode);
        QK_ImageIo::InitImageLoader();
        MediaFiles files;
        const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "masked.plix");
        VexoLayer* panel = FramingPanel(*doc);
        // Within the panel, a group is not one of the page's panels, and its art goes as a picture.
        auto* group = static_cast<GroupLayer*>(NewLayer(*doc, LT_GROUP, "Group", panel));
        const bool cuts = mode != MM_ADD_MASK_INVIS;
        group->SetGroupMask(cuts ? GROUP_MASK_SHOW_ALL : GROUP_MASK_HIDE_ALL);
        auto& disc = static_cast<MeshLayer&>(*NewLayer(*doc, LT_VECTOR, "Disc", group));
        AddDisc(disc, {}, 0.6f, rgb_color{200, 40, 40, 255}, 0);
        disc.VectorMesh()->GetShape(0)->fHasOutline = false;
        disc.SetMaskingMode(mode);
        constexpr rgb_color kSky = {110, 190, 235, 255};
        auto* sky = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, "Sky", group));
        sky->SetSourceImage(files.Picture("sky.png", SolidImage(64, 64, kSky)).c_str());
        sky->fScale.SetValue(0, {8, 8, 1});
        sky->SetMaskingMode(MM_MASKED);
        sky->Metadata()->Set("html_export_click_action", "frame:60");
        ASSERT_FALSE(PlixUtils::IsPanel(group));

        QK_BaseImage render;
        ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &render, kWidth, false), 0);
        const std::string folder = files.Path("site");
        ASSERT_TRUE(ExportSite(*doc, folder));
        // The middle, and beyond the disc in the corner of its picture, where the sky shows when the disc cuts; the
        // grid off the disc's edge, where the render's curve and the player's steps along it may lie half a pixel
        // apart. 1448 of its places differed when the art's whole picture made the mask.
        ExpectClickedWhereRendered(folder, render, kSky, {{160, 120}, {225, 185}, {95, 55}}, [](int x, int y) {
            return std::abs(std::hypot(x - 160, y - 120) - 0.6 * 120) < 1.5;
        });
    }
}

/// A large picture's smaller copies take names that no other picture of the export has: the half-sized copy of
/// "Sky" was written over the picture of a layer named "Sky_half", which then showed the sky.
TEST(WebPlayerPictures, APictureNamedAsTheCopyOfAnotherKeepsItsOwnFile) {
    QK_ImageIo::InitImageLoader();
    MediaFiles files;
    const std::unique_ptr<VexoDoc> doc = PlayerSizedStory(files, "copies.plix");
    VexoLayer* page = PlixUtils::CurrentPage(doc.get());
    const auto addPicture = [&](const char* name, const QK_BaseImage& pixels, float x, float scale) {
        auto* picture = static_cast<ImageLayer*>(NewLayer(*doc, LT_IMAGE, name, page));
        picture->SetSourceImage(files.Picture((std::string(name) + ".png").c_str(), pixels).c_str());
        picture->fScale.SetValue(0, {scale, scale, 1});
        picture->fTranslation.SetValue(0, {x, 0, 0});
    };
    addPicture("Sky_half", SolidImage(200, 200, {200, 30, 30, 255}), -0.6f, 0.4f);
    addPicture("Sky", Photograph(2000, 1500), 0.6f, 0.05f);  // large enough for copies at half its size
    const std::string folder = files.Path("site");
    QK_Message options;
    options.Set("scaleImages", true);
    ASSERT_TRUE(ExportSite(*doc, folder, options));

    const std::string shot = files.Path("played.png");
    const ProgramResult result = RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"),
                                             "open:file://" + folder + "/index.html", "canvas:" + shot});
    ASSERT_EQ(result.status, 0) << result.output;
    QK_BaseImage canvas;
    ASSERT_EQ(QK_ImageIo::LoadImage(shot.c_str(), &canvas), 0);
    const rgb_color red = ColorAt(canvas, kWidth / 2 - 72, kHeight / 2);
    EXPECT_TRUE(red.r > 180 && red.g < 60 && red.b < 60) << int(red.r) << " " << int(red.g) << " " << int(red.b);
}

/// A layer that blends by hue, saturation, colour or luminosity changes the lightness, saturation and hue of what
/// lies under it as the program does, in the bytes it holds them in, where the browser's modes of those names weigh
/// red, green and blue otherwise; a group blends its whole content, half seen, so.
TEST(WebPlayerBlending, ALayerBlendsByToneAsInTheProgram) {
    QK_ImageIo::InitImageLoader();
    for (const int mode : {BM_HUE, BM_SATURATION, BM_COLOR, BM_LUMINOSITY}) {
        SCOPED_TRACE(mode);
        MediaFiles files;
        ImageLayer* picture = nullptr;
        const std::unique_ptr<VexoDoc> doc = StoryWithPhoto(files, "blending.plix", picture);
        VexoLayer* page = PlixUtils::CurrentPage(doc.get());
        picture->fScale.SetValue(0, {1.6f, 1.6f, 1});
        VexoLayer* box = NewBoxLayer(*doc, "Box", 0.6f, 0.4f, page);
        M_Shape& shape = *box->VectorMesh()->GetShape(0);
        shape.fMyStyle.fFillCol.SetValue(0, rgb_color{230, 160, 30, 255});
        shape.fHasOutline = false;
        box->fTranslation.SetValue(0, {0.3f, 0.2f, 0});
        box->SetBlendingMode(mode);
        VexoLayer* group = NewLayer(*doc, LT_GROUP, "Group", page);
        NewBoxLayer(*doc, "Inside", 0.6f, 0.4f, group)->fTranslation.SetValue(0, {-0.7f, -0.4f, 0});
        group->fAlpha.SetValue(0, 0.5f);
        group->SetBlendingMode(mode);

        QK_BaseImage render;
        ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &render, kWidth, false), 0);
        EXPECT_GE(Psnr(PlayedFrame(*doc, files, 1), render), 36.5);  // 29 to 35 before
    }
}

/// A layer blended by any mode but normal shows its own colour where nothing of the story lies under it, over
/// the background as over nothing, as in the program: the box lies half on the photograph and half beside it, on a
/// white background for screen, which would leave it white, and on a blue one for the rest.
TEST(WebPlayerBlending, ALayerBlendsOnlyWithWhatLiesUnderItAndNotWithTheBackground) {
    QK_ImageIo::InitImageLoader();
    for (int mode = BM_MULTIPLY; mode <= BM_LUMINOSITY; ++mode) {
        SCOPED_TRACE(mode);
        MediaFiles files;
        ImageLayer* picture = nullptr;
        const std::unique_ptr<VexoDoc> doc = StoryWithPhoto(files, "bare.plix", picture);
        doc->SetBackCol(mode == BM_SCREEN ? rgb_color{255, 255, 255, 255} : rgb_color{70, 90, 200, 255});
        VexoLayer* box = NewBoxLayer(*doc, "Box", 0.8f, 0.6f, PlixUtils::CurrentPage(doc.get()));
        M_Shape& shape = *box->VectorMesh()->GetShape(0);
        shape.fMyStyle.fFillCol.SetValue(0, rgb_color{230, 160, 30, 255});
        shape.fHasOutline = false;
        box->fTranslation.SetValue(0, {0.95f, 0.6f, 0});
        box->SetBlendingMode(mode);

        QK_BaseImage render;
        ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &render, kWidth, false), 0);
        EXPECT_GE(Psnr(PlayedFrame(*doc, files, 1), render), 36.5);
    }
}

/// In a group that masks, a layer blended by a mode other than normal blends with what the group shows under it,
/// which the player laid over it unblended: and a masked one changes only the colours of what the group shows, so
/// that beside the group's box and over the photograph under the group it is not seen at all.
TEST(WebPlayerBlending, ALayerInAGroupThatMasksBlendsWithTheGroupsContent) {
    QK_ImageIo::InitImageLoader();
    constexpr struct {
        int fBlendingMode;
        int fMaskingMode;
    } kCases[] = {{BM_MULTIPLY, MM_MASKED}, {BM_HUE, MM_MASKED}, {BM_MULTIPLY, MM_NOTMASKED}, {BM_SCREEN, MM_ADD_MASK}};
    for (const auto& [blending, masking] : kCases) {
        SCOPED_TRACE(testing::Message() << "blending " << blending << ", masking " << masking);
        MediaFiles files;
        ImageLayer* picture = nullptr;
        const std::unique_ptr<VexoDoc> doc = StoryWithPhoto(files, "masked.plix", picture);
        picture->fScale.SetValue(0, {1.6f, 1.6f, 1});
        auto* group = static_cast<GroupLayer*>(NewLayer(*doc, LT_GROUP, "Group", PlixUtils::CurrentPage(doc.get())));
        group->SetGroupMask(GROUP_MASK_HIDE_ALL);
        const auto addBox = [&](const char* name, float width, QK_Vector2 at, rgb_color color) {
            VexoLayer* box = NewBoxLayer(*doc, name, width, 0.6f, group);
            M_Shape& shape = *box->VectorMesh()->GetShape(0);
            shape.fMyStyle.fFillCol.SetValue(0, color);
            shape.fHasOutline = false;
            box->fTranslation.SetValue(0, {at.x, at.y, 0});
            return box;
        };
        addBox("Mask", 1.0f, {0, 0}, {255, 255, 255, 255})->SetMaskingMode(MM_ADD_MASK_INVIS);
        addBox("Under", 0.8f, {-0.3f, -0.1f}, {30, 160, 230, 255});
        VexoLayer* blended = addBox("Blended", 1.4f, {0.1f, 0.2f}, {230, 160, 30, 255});
        blended->SetBlendingMode(blending);
        blended->SetMaskingMode(masking);
        blended->fAlpha.SetValue(0, 0.8f);

        EXPECT_GE(PlayedPsnr(*doc, files), 36.5);  // 19 to 26 before
    }
}

/// A story of one layer, whose channels the tests key.
class WebPlayerChannels : public WebPlayerStory {
protected:
    WebPlayerChannels() : WebPlayerStory("channels.plix"), fLayer(NewBoxLayer(fDoc, "Channels", 0.5f, 0.5f)) {}

    /// The player works out the layer's turn, place and visibility at each frame from -2 to `lastFrame` as the engine
    /// does.
    void ExpectChannelsPlayedAsEvaluated(int lastFrame) {
        std::string frames;
        std::vector<float> expected;
        for (int f = -2; f <= lastFrame; ++f) {
            frames += (frames.empty() ? "" : ",") + std::to_string(f);
            const QK_Vector3 at = fLayer->fTranslation.GetValue(f);
            expected.insert(expected.end(), {fLayer->fRotationZ.GetValue(f), at.x, at.y,
                                             fLayer->fVisibility.GetValue(f) ? 1.0f : 0.0f});
        }

        const std::string folder = fFiles.Path("site");
        ASSERT_TRUE(ExportSite(fDoc, folder));

        const std::vector<float> played = NumbersPlayed(
            folder, "((l) => [" + frames +
                        "].flatMap((f) => [l.rotationZ.Value(f), l.translation.Value(f).x, l.translation.Value(f).y, "
                        "l.visibility.Value(f) ? 1 : 0]))(qk.views[0].doc.layers[0])");
        ASSERT_EQ(played.size(), expected.size());
        for (size_t index = 0; index < expected.size(); ++index)
            EXPECT_NEAR(played[index], expected[index], 2e-3)
                << "frame " << int(index / 4) - 2 << ", value " << index % 4;
    }

    VexoLayer* fLayer;
};

/// Every way between keys, with holds and a cycle, as the player and the engine work it out.
TEST_F(WebPlayerChannels, ThePlayerInterpolatesAsTheEngineDoes) {
    AnimVal& turn = fLayer->fRotationZ;
    AnimVec3& place = fLayer->fTranslation;
    constexpr struct {
        int fMode;
        float fVal1;
        float fVal2;
        int fHold;
    } kSegments[] = {{INTERP_LINEAR, 0, 0, 0},         {INTERP_SMOOTH, 0, 0, 3},       {INTERP_EASE, 0, 0, 0},
                     {INTERP_STEP, 0, 0, 0},           {INTERP_NOISY, 0.3f, 0.7f, 0},  {INTERP_EASE_IN, 0, 0, 0},
                     {INTERP_EASE_OUT, 0, 0, 2},       {INTERP_BOUNCE, 0.1f, 0.5f, 0}, {INTERP_ELASTIC, 0.1f, 0.5f, 0},
                     {INTERP_ELASTIC, 10002, 0.5f, 0}, {INTERP_SMOOTH, 0, 0, -1},      {INTERP_CYCLE, 0, 30, 0}};
    int frame = 0;
    for (const auto& segment : kSegments) {
        const float value = float(frame % 7) - 2.5f;
        turn.SetValue(frame, value);
        turn.SetKeyInterp(frame, segment.fMode, segment.fVal1, segment.fVal2);
        place.SetValue(frame, {value, -value / 2, 0});
        place.SetKeyInterp(frame, segment.fMode, segment.fVal1, segment.fVal2);
        for (AnimChannel* channel : {static_cast<AnimChannel*>(&turn), static_cast<AnimChannel*>(&place)}) {
            InterpSetting interp;
            channel->GetKeyInterp(frame, interp);
            interp.hold = segment.fHold;
            channel->SetKeyInterp(frame, interp);
        }
        frame += 10;
    }
    ExpectChannelsPlayedAsEvaluated(160);
}

/// What the player cannot work out from keys (an action played by a key, steps of time, a Bezier key's handles) reaches
/// the page as the engine works it out, and so does a layer that an action hides.
TEST_F(WebPlayerChannels, ActionsStepsAndHandlesPlayAsTheEngineWorksThemOut) {
    AnimVal& turn = fLayer->fRotationZ;
    AnimVec3& place = fLayer->fTranslation;
    AnimBool& shown = fLayer->fVisibility;

    fLayer->ActivatePose("Wave", true);
    turn.SetValue(3, 2);
    turn.SetValue(8, -1);
    shown.SetValue(4, false);
    shown.SetValue(6, true);
    fLayer->ActivatePose(nullptr, false);
    const auto setRecord = [](AnimChannel& channel, int frame, auto change) {
        InterpSetting interp;
        channel.GetKeyInterp(frame, interp);
        change(interp);
        channel.SetKeyInterp(frame, interp);
    };
    for (int frame : {0, 10, 30, 50, 70}) {
        const float value = float(frame % 7) - 2.5f;
        turn.SetValue(frame, value);
        place.SetValue(frame, {value, -value / 2, 0});
    }
    // A Bezier key as the timeline makes one, its handles then turned.
    turn.SetKeyInterp(10, INTERP_BEZIER, 0, 0);
    place.SetKeyInterp(10, INTERP_BEZIER, 0, 0);
    setRecord(turn, 10, [](InterpSetting& interp) { interp.SetBezierOutAngle(0, 1.2f); });
    setRecord(place, 10, [](InterpSetting& interp) { interp.SetBezierInAngle(1, -0.7f); });
    for (AnimChannel* channel : {static_cast<AnimChannel*>(&turn), static_cast<AnimChannel*>(&place)}) {
        setRecord(*channel, 30, [](InterpSetting& interp) { interp.interval = 3; });
        setRecord(*channel, 50, [](InterpSetting& interp) {
            interp.interval = 2;
            interp.stagger = true;
        });
    }
    fLayer->InsertPose("Wave", 20, true);
    fLayer->InsertPose("Wave", 90, true);  // after the last key

    ExpectChannelsPlayedAsEvaluated(110);
    // The engine's own keys, actions and records are as they were.
    EXPECT_EQ(turn.GetKeyInterpMode(20), INTERP_POSE);
    EXPECT_EQ(turn.PoseCount(), 1);
}

/// A number channel keyed for the player, for a Bezier key's turned handles, goes on shaking after its last key as the
/// program shakes it: the noise there draws its seed from the channel's own keys.
TEST_F(WebPlayerChannels, NoiseAfterTheLastKeyOfAChannelKeyedForThePlayerIsThePrograms) {
    AnimVal& turn = fLayer->fRotationZ;
    for (int frame : {0, 10, 20})
        turn.SetValue(frame, float(frame % 7) - 2.5f);
    turn.SetKeyInterp(10, INTERP_BEZIER, 0, 0);
    InterpSetting interp;
    turn.GetKeyInterp(10, interp);
    interp.SetBezierOutAngle(0, 1.2f);
    turn.SetKeyInterp(10, interp);
    turn.SetKeyInterp(20, INTERP_NOISY, 0.3f, 0.7f);
    ExpectChannelsPlayedAsEvaluated(60);
}

/// The sample story and the page layouts that come with the program, as the build made them.
const std::string kTemplates = BuildPath("resources/Support/Templates/");

/// The frame that `render_document` wrote as a PNG picture, over the story's background colour: the picture is
/// transparent wherever nothing is drawn, as every PNG frame of an export is.
QK_BaseImage RenderedOver(const std::string& picture, rgb_color background) {
    const std::string flat = picture + ".flat.png";
    const std::string colour = "rgb(" + std::to_string(background.r) + "," + std::to_string(background.g) + "," +
                               std::to_string(background.b) + ")";
    EXPECT_EQ(RunProgram({"convert", picture, "-background", colour, "-flatten", flat}).status, 0) << picture;
    QK_BaseImage image;
    EXPECT_EQ(QK_ImageIo::LoadImage(flat.c_str(), &image), 0) << flat;
    return image;
}

/// A saved story opened and exported as the export command does it, its page played at some frames, and the story as
/// `render_document` renders it.
class PlayedStory {
public:
    /// Plays `frames`, and renders the frames from 1 to `lastRendered`, or all when that is 0. The story is exported
    /// standing at the frame `standing` of its page, as the editor may stand anywhere.
    PlayedStory(const TempDir& folder, const std::string& document, const std::vector<int>& frames,
                int lastRendered = 0, int standing = 0)
        : fFolder(folder), fDoc(OpenDocument(document.c_str())) {
        PlayAndRender(document, frames, lastRendered, standing);
    }

    const VexoDoc& Doc() const { return *fDoc; }
    /// What the driver printed.
    const std::string& Output() const { return fOutput; }

    QK_BaseImage Canvas(int frame) const {
        QK_BaseImage canvas;
        EXPECT_EQ(QK_ImageIo::LoadImage(CanvasPath(frame).c_str(), &canvas), 0) << frame;
        return canvas;
    }

    QK_BaseImage Rendered(int frame) const {
        char name[32];
        std::snprintf(name, sizeof name, "frames/frame_%05d.png", frame);
        return RenderedOver(fFolder.Path(name), fDoc->BackCol());
    }

private:
    void PlayAndRender(const std::string& document, const std::vector<int>& frames, int lastRendered, int standing) {
        ASSERT_NE(fDoc, nullptr);
        const std::string site = fFolder.Path("site");
        std::filesystem::remove_all(site);
        fDoc->SetCurFrame(standing, false);
        {
            const PlaybackTiming timing(*fDoc);  // as the export command lays the pages out
            ASSERT_TRUE(ExportSite(*fDoc, site));
        }
        ASSERT_EQ(fDoc->CurFrame(), standing);
        std::vector<std::string> steps = {"python3", SourcePath("tests/engine/support/play_page.py")};
        for (const int frame : frames) {
            steps.push_back("open:file://" + site + "/index.html?frame=" + std::to_string(frame));
            steps.push_back("eval:qk.views[0].frame");
            steps.push_back("canvas:" + CanvasPath(frame));
        }
        const ProgramResult played = RunProgram(steps);
        ASSERT_EQ(played.status, 0) << played.output;
        fOutput = played.output;

        // Frames as PNG pictures under their numbers; a range of one frame would be named as given.
        const std::string rendered = fFolder.Path("frames");
        std::filesystem::remove_all(rendered);
        std::filesystem::create_directories(rendered);
        std::vector<std::string> command = {BuildPath("tools/render_document"), document, rendered + "/frame.png"};
        if (lastRendered > 0)
            command.insert(command.end(), {"--frames", "1", std::to_string(std::max(lastRendered, 2))});
        ASSERT_EQ(RunProgram(command).status, 0);
    }

    std::string CanvasPath(int frame) const { return fFolder.Path("played_" + std::to_string(frame) + ".png"); }

    const TempDir& fFolder;
    std::unique_ptr<VexoDoc> fDoc;
    std::string fOutput;
};

/// Frames of a document that comes with the program, and those among them where the camera or a transition moves
/// the picture, so that the frames beside them differ.
struct ShippedStory {
    const char* fDocument;
    std::vector<int> fFrames;
    std::vector<int> fMoving;
};

// The story's pages start at frames 1, 145 and 265 and its last frame is 409; its camera moves from frame 31 to 55,
// the first page wipes into the second from frame 127 and the second fades into the third from frame 253.
const ShippedStory kShippedStories[] = {
    {"Startup/StartupFile.plix", {1, 40, 50, 100, 132, 258, 409}, {40, 50, 132, 258}},
    {"Wide Opening/Wide Opening.plix", {1}, {}},
    {"Four Square/Four Square.plix", {1}, {}},
    {"Strip of Three/Strip of Three.plix", {1}, {}},
    {"Full Frame/Full Frame.plix", {1}, {}},
};

// The web player shows frame N of an export as `render_document` renders frame N of the saved story: both count on
// the story's timeline from 1. Vector art reaches the player as pictures, which its camera enlarges, and panel lines
// are drawn by the browser, so the two differ by a little along every edge: 29 to 42 dB where they agree, while a
// frame's neighbour in a move lies 9 dB and more below that.
TEST(WebPlayerShippedStories, EachFramePlaysAsTheCommandLineRendersIt) {
    QK_ImageIo::InitImageLoader();
    const TempDir folder;
    for (const ShippedStory& shipped : kShippedStories) {
        SCOPED_TRACE(shipped.fDocument);
        const PlayedStory played(folder, kTemplates + shipped.fDocument, shipped.fFrames);
        if (testing::Test::HasFatalFailure())
            return;
        for (const int frame : shipped.fFrames) {
            SCOPED_TRACE(frame);
            EXPECT_THAT(played.Output(), HasSubstr("result " + std::to_string(frame) + "\n"));
            const QK_BaseImage canvas = played.Canvas(frame);
            const double same = Psnr(canvas, played.Rendered(frame));
            EXPECT_GT(same, 28);
            if (std::ranges::find(shipped.fMoving, frame) != shipped.fMoving.end()) {
                EXPECT_LT(Psnr(canvas, played.Rendered(frame - 1)), same - 6);
                EXPECT_LT(Psnr(canvas, played.Rendered(frame + 1)), same - 6);
            }
        }
    }
}

constexpr rgb_color kOffsetArmFill = {230, 140, 40, 255};

/// A bone layer "Rig" on the page with one bone from (-0.5, -0.1) along x, shifted by (0.1, 0.3), which no frame keys,
/// and in it the orange box "Arm" along the bone, moved by its layer a little from there, its points bound to the bone.
/// Returns the bone.
M_Bone& AddOffsetBone(VexoDoc& doc) {
    VexoLayer* rig = NewLayer(doc, LT_BONE, "Rig", PlixUtils::CurrentPage(&doc));
    M_Bone& bone = *rig->Skeleton()->AddBone(0);
    bone.fLength = 0.6f;
    bone.fAnimPos.SetValue(0, {-0.5f, -0.1f});
    bone.fPos = bone.fAnimPos.GetValue(0);
    bone.fAnimAngle.SetValue(0, 0);
    bone.fOffset = {0.1f, 0.3f};
    rig->Skeleton()->UpdateBoneMatrix();
    VexoLayer* arm = NewBoxLayer(doc, "Arm", 0.6f, 0.2f, rig);
    arm->VectorMesh()->GetShape(0)->fMyStyle.fFillCol.SetValue(0, kOffsetArmFill);
    arm->fTranslation.SetValue(0, {-0.2f, -0.1f, 0});
    for (const auto& point : arm->VectorMesh()->Points())
        point->fParent = 0;
    return bone;
}

/// The bone of `AddOffsetBone`, still to frame 10 and turned from frame 20.
void TurnOffsetBone(VexoDoc& doc) {
    AnimVal& angle = AddOffsetBone(doc).fAnimAngle;
    angle.SetValue(10, 0);
    angle.SetValue(20, 0.8f);
}

/// A story with a rig, and the frames at which the page, exported at frame 0, shows it as the movie does.
struct RiggedStory {
    const char* fName;
    void (*fBuild)(VexoDoc& doc);
    std::vector<int> fFrames;
};

const RiggedStory kRiggedStories[] = {
    {"art bound to a bone with an offset", [](VexoDoc& doc) { AddOffsetBone(doc); }, {1, 10, 21}},
    // Keyed, the art shows in the page as one picture of how its bones pose it at the page's first frame: here they
    // hold still to frame 10.
    {"art bound to an offset bone that turns", TurnOffsetBone, {1, 10}},
    // Two bones in a panel, the elbow bent a little at frame 1 on its way to frame 20.
    {"an arm of two bones in a panel, the upper one offset",
     [](VexoDoc& doc) {
         AddRiggedArm(doc, {0.05f, 0.2f});
     },
     {1}},
    // The player moves a layer hung on a bone itself.
    {"a box hung on an offset bone",
     [](VexoDoc& doc) {
         AddOffsetBone(doc);
         VexoLayer* arm = LayerNamed(doc, "Arm");
         for (const auto& point : arm->VectorMesh()->Points())
             point->fParent = M_Point::kNoBone;
         arm->SetLayerParentBone(0);
     },
     {1, 10, 21}},
};

/// Writes the rigged story as story.plix in `folder`, its page `pageFrames` long where that is given.
void WriteRiggedStory(const TempDir& folder, const RiggedStory& rigged, int pageFrames = 0) {
    std::unique_ptr<VexoDoc> built = NewStory();
    built->SetShape(kWidth, kHeight);
    if (pageFrames > 0)
        PlixUtils::SetPageDuration(PlixUtils::CurrentPage(built.get()), pageFrames);
    rigged.fBuild(*built);
    folder.Write("story.plix", DocumentText(*built));
}

/// The page at each of `frames` looks as the movie does there.
void ExpectPageAsMovie(const PlayedStory& played, const std::vector<int>& frames) {
    for (const int frame : frames)
        EXPECT_GT(Psnr(played.Canvas(frame), played.Rendered(frame)), 35) << frame;
}

// A bone's offset, which the player adds to the bone's place, poses the art bound to it in the movie at every frame
// but the first, where art is rigged; the page shows the art's picture, which is drawn without its bone layer.
TEST(WebPlayerBones, ArtPosedByBonesLooksInThePageAsInTheMovie) {
    QK_ImageIo::InitImageLoader();
    const TempDir folder;
    for (const RiggedStory& rigged : kRiggedStories) {
        SCOPED_TRACE(rigged.fName);
        WriteRiggedStory(folder, rigged);
        const PlayedStory played(folder, folder.Path("story.plix"), rigged.fFrames, rigged.fFrames.back());
        if (testing::Test::HasFatalFailure())
            return;
        ASSERT_EQ(played.Doc().CurFrame(), 0);
        ExpectPageAsMovie(played, rigged.fFrames);
    }
}

// The page takes clicks on such art where it shows it, not where the art lies at rest.
TEST(WebPlayerBones, ArtPosedByBonesTakesClicksWhereItIsShown) {
    QK_ImageIo::InitImageLoader();
    const TempDir folder;
    {
        std::unique_ptr<VexoDoc> built = NewStory();
        built->SetShape(kWidth, kHeight);
        PlixUtils::SetPageDuration(PlixUtils::CurrentPage(built.get()), 96);
        AddOffsetBone(*built);
        LayerNamed(*built, "Arm")->Metadata()->Set("html_export_click_action", "frame:60");
        folder.Write("story.plix", DocumentText(*built));
    }
    const std::unique_ptr<VexoDoc> doc = OpenDocument(folder.Path("story.plix").c_str());
    ASSERT_NE(doc, nullptr);
    const PlaybackTiming timing(*doc);
    const std::string site = folder.Path("site");
    ASSERT_TRUE(ExportSite(*doc, site));
    QK_BaseImage render;
    ASSERT_EQ(RenderSingleFrameToImage(doc.get(), 1, &render, kWidth, false), 0);
    // The middle of the box as the bone shifts it, and where it would lie without the shift.
    ExpectClickedWhereRendered(site, render, kOffsetArmFill, {{147, 95}, {135, 131}});
}

/// What a page shows of a story, apart from the name that each export gives it anew: each picture's bytes by its
/// file's name, and the text of the story in the script.
std::map<std::string, std::string> ShownBySite(const std::string& site) {
    std::map<std::string, std::string> shown;
    if (std::filesystem::exists(site + "/images")) {
        for (const auto& entry : std::filesystem::directory_iterator(site + "/images"))
            shown[entry.path().filename()] = ReadWholeFile(entry.path());
    }
    for (const auto& entry : std::filesystem::directory_iterator(site + "/scripts")) {
        const std::string script = ReadWholeFile(entry.path());
        const size_t begin = script.find("var docStr");
        shown["story"] = script.substr(begin, script.find("]}';", begin) - begin);
    }
    return shown;
}

/// A story with a rig whose bones are keyed to move, and the frames whose pictures show it as the movie does.
/// The word "Hello" on the current page.
TextLayer* AddHello(VexoDoc& doc) {
    auto* words = static_cast<TextLayer*>(NewLayer(doc, LT_TEXT, "Words", PlixUtils::CurrentPage(&doc)));
    InsertTextParams params = words->TextParams();
    params.fText = "Hello";
    params.fFontName = "DejaVu Sans Bold";
    words->SetTextParams(&params);
    return words;
}

const RiggedStory kMovingRigs[] = {
    {"art bound to an offset bone that turns", TurnOffsetBone, {1, 10}},
    // Its colour shows as it is at the page's first frame.
    {"a box whose colour is keyed",
     [](VexoDoc& doc) {
         AnimColor& fill = NewBoxLayer(doc, "Box", 0.5f, 0.5f, PlixUtils::CurrentPage(&doc))
                               ->VectorMesh()
                               ->GetShape(0)
                               ->fMyStyle.fFillCol;
         fill.SetValue(0, rgb_color{200, 40, 40, 255});
         fill.SetValue(24, rgb_color{40, 40, 200, 255});
     },
     {1}},
    // A tint keyed to change from frame 1 to 13 gives the art a picture for each frame, and each shows the art as the
    // bones, turning from frame 2 to 12, pose it there.
    {"art with a changing tint bound to a turning bone",
     [](VexoDoc& doc) {
         AnimVal& angle = AddOffsetBone(doc).fAnimAngle;
         angle.SetValue(2, 0);
         angle.SetValue(12, 0.8f);
         VexoLayer* arm = LayerNamed(doc, "Arm");
         arm->SetAnimatedLayerEffects(true);
         arm->fLayerColorOn.SetValue(0, true);
         arm->fLayerColor.SetValue(1, rgb_color{0, 160, 255, 0});
         arm->fLayerColor.SetValue(13, rgb_color{0, 160, 255, 120});
     },
     {1, 6, 13}},
    // The outline of a panel is drawn by the player from its points, which a corner's key moves.
    {"a panel whose corner is keyed to move",
     [](VexoDoc& doc) {
         VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(&doc), 0);
         M_Point& corner = *PlixUtils::PanelMaskLayer(panel)->VectorMesh()->Points().front();
         corner.fAnimPos.SetValue(24, corner.fAnimPos.GetValue(0) * 0.5f);
     },
     {1}},
    // A later page's pictures show it as it is at its own first frame, here the story's frame 25, where the frame the
    // editor stands at lies within that page once the pages are laid out one after the other.
    {"a box on the second page whose colour is keyed",
     [](VexoDoc& doc) {
         PlixUtils::SetPageDuration(PlixUtils::GetPage(&doc, 0), 24);
         VexoLayer* second = PlixUtils::AddPage(&doc);
         PlixUtils::SetPageDuration(second, 48);
         AnimColor& fill = NewBoxLayer(doc, "Box", 0.5f, 0.5f, second)->VectorMesh()->GetShape(0)->fMyStyle.fFillCol;
         fill.SetValue(0, rgb_color{200, 40, 40, 255});
         fill.SetValue(24, rgb_color{40, 40, 200, 255});
     },
     {25}},
    // A text that shows only from frame 10, faded in or moved in, is pictured whole: the player fades and moves the
    // picture, which is drawn of the text alone and at full opacity.
    {"a text clear until frame 10",
     [](VexoDoc& doc) {
         TextLayer* words = AddHello(doc);
         words->fAlpha.SetValue(0, 0);
         words->fAlpha.SetValue(9, 0);
         words->fAlpha.SetValue(10, 1);
     },
     {1, 12}},
    {"a text moved in from off the frame at frame 10",
     [](VexoDoc& doc) {
         TextLayer* words = AddHello(doc);
         words->fTranslation.SetValue(0, {5, 0, 0});
         words->fTranslation.SetValue(9, {5, 0, 0});
         words->fTranslation.SetValue(10, {0, 0, 0});
     },
     {1, 12}},
};

// The page's pictures are taken at the frame they are shown from, whatever frame the editor stands at as the story is
// exported: the pose of bound art, a keyed colour and the pictures of changing effects were all those of the frame
// the document stood at, so that an export made at frame 30 showed frame 30 from the page's start.
TEST(WebPlayerBones, ThePageIsTheSameWhereverTheEditorStands) {
    QK_ImageIo::InitImageLoader();
    const TempDir folder;
    for (const RiggedStory& rigged : kMovingRigs) {
        SCOPED_TRACE(rigged.fName);
        WriteRiggedStory(folder, rigged, 48);
        std::map<std::string, std::string> shownFromStart;
        for (const int standing : {0, 30}) {
            SCOPED_TRACE(standing);
            const TempDir played;
            const PlayedStory story(played, folder.Path("story.plix"), rigged.fFrames, rigged.fFrames.back(), standing);
            if (testing::Test::HasFatalFailure())
                return;
            ExpectPageAsMovie(story, rigged.fFrames);
            const std::map<std::string, std::string> shown = ShownBySite(played.Path("site"));
            if (standing == 0)
                shownFromStart = shown;
            else
                EXPECT_TRUE(shown == shownFromStart);
        }
    }
}

/// The command lines of the processes whose own contains `text`, by process id.
std::map<pid_t, std::string> ProcessesNaming(const std::string& text) {
    std::map<pid_t, std::string> found;
    std::error_code error;
    for (const auto& entry : std::filesystem::directory_iterator("/proc", error)) {
        const std::string name = entry.path().filename();
        if (name.find_first_not_of("0123456789") != std::string::npos)
            continue;
        std::string line = ReadWholeFile(entry.path() / "cmdline");
        std::ranges::replace(line, '\0', ' ');
        if (line.find(text) != std::string::npos)
            found[std::stoi(name)] = line;
    }
    return found;
}

/// Sets an environment variable for as long as it lives, and then puts back what was there.
class ScopedVariable {
public:
    ScopedVariable(const char* name, const std::string& value) : fName(name) {
        if (const char* previous = getenv(name))
            fPrevious = previous;
        setenv(name, value.c_str(), 1);
    }
    ~ScopedVariable() { fPrevious ? setenv(fName, fPrevious->c_str(), 1) : unsetenv(fName); }
    ScopedVariable(const ScopedVariable&) = delete;
    ScopedVariable& operator=(const ScopedVariable&) = delete;

private:
    const char* fName;
    std::optional<std::string> fPrevious;
};

// The browser that plays the pages gives up for good once a process that draws for it has gone a few times, as the
// memory killer of a loaded machine may end one; the driver's pages play on without one.
TEST(WebPlayerDriver, PlaysOnWhenTheBrowsersDrawingProcessesAreEnded) {
    const TempDir scratch;
    const std::string page = scratch.Write("page.html", "<!DOCTYPE html><canvas width=8 height=8></canvas>");
    // The driver's browser keeps its profile in the temporary folder, which names it among the others.
    const ScopedVariable temporary("TMPDIR", scratch.Path());
    auto played = std::async(std::launch::async, RunProgram,
                             std::vector<std::string>{"python3", SourcePath("tests/engine/support/play_page.py"),
                                                      "goto:file://" + page, "sleep:6", "eval:6 * 7"});
    int ended = 0;
    for (int round = 0; round < 600 && played.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready;
         ++round) {
        for (const auto& [process, line] : ProcessesNaming(scratch.Path() + "/play_page_")) {
            if (line.find("--type=gpu-process") != std::string::npos && kill(process, SIGKILL) == 0)
                ++ended;
        }
    }
    const ProgramResult result = played.get();
    EXPECT_EQ(result.status, 0) << result.output << ended << " drawing processes were ended";
    EXPECT_THAT(result.output, HasSubstr("result 42"));
}

// A browser may also crash by itself, as it starts on a loaded machine: the driver starts another for the steps.
TEST(WebPlayerDriver, StartsTheBrowserAgainWhenItCrashes) {
    const TempDir scratch;
    const std::string page = scratch.Write("page.html", "<!DOCTYPE html><canvas width=8 height=8></canvas>");
    const std::string started = scratch.Path("started");
    const std::string browser = scratch.Write("browser",
                                              "#!/bin/sh\n"
                                              "[ -e '" +
                                                  started +
                                                  "' ] && exec chromium \"$@\"\n"
                                                  ": >'" +
                                                  started +
                                                  "'\n"
                                                  "kill -SEGV $$\n");
    std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
    const ProgramResult result = RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"), "--chromium",
                                             browser, "goto:file://" + page, "eval:6 * 7"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_EQ(result.output, "result 42\nrequest file://" + page + "\n");
}

// The browser writes its crash reports and a cache of settings into the home folder, whatever its profile: the
// driver gives it a home of its own, so that playing a page leaves nothing in the user's.
TEST(WebPlayerDriver, LeavesNothingInTheHomeFolder) {
    const TempDir home;
    const TempDir site;
    const std::string sound = site.Path("tone.wav");
    ASSERT_EQ(RunProgram({"ffmpeg", "-v", "error", "-f", "lavfi", "-i", "sine=f=440:d=2", sound}).status, 0);
    const std::string page = site.Write("page.html", "<!DOCTYPE html><audio id=a src=tone.wav autoplay></audio>");
    const ScopedVariable user("HOME", home.Path());
    const ScopedVariable cache("XDG_CACHE_HOME", home.Path(".cache"));  // as the test programs have it
    const ProgramResult result =
        RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"), "goto:file://" + page,
                    "wait:document.getElementById('a').currentTime > 0.2"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_TRUE(std::filesystem::is_empty(home.Path()));
}

// The browser makes a socket in its temporary folder, whose path may not be longer than 107 bytes: a deep temporary
// folder, as a run in a folder of another's has, made the browser quit at once.
TEST(WebPlayerDriver, PlaysBelowADeepTemporaryFolder) {
    const TempDir scratch;
    const std::string deep = scratch.Path(std::string(80, 'd'));
    std::filesystem::create_directory(deep);
    const std::string page = scratch.Write("page.html", "<!DOCTYPE html><canvas width=8 height=8></canvas>");
    const ScopedVariable temporary("TMPDIR", deep);
    const ProgramResult result =
        RunProgram({"python3", SourcePath("tests/engine/support/play_page.py"), "goto:file://" + page, "eval:6 * 7"});
    EXPECT_EQ(result.status, 0) << result.output;
    EXPECT_THAT(result.output, HasSubstr("result 42"));
    EXPECT_TRUE(std::filesystem::is_empty(deep));
}

// A browser that crashes as it starts may leave helpers that make its profile's folders again once the driver has
// removed them: the driver waits for them to go.
TEST(WebPlayerDriver, ABrowserThatCrashesLeavesNothingBehind) {
    const TempDir scratch;
    // Too deep for the browser's socket, which makes it crash once it has started its helpers.
    const std::string deep = scratch.Path(std::string(100, 'd'));
    const std::string runs = scratch.Path("runs");
    std::filesystem::create_directory(deep);
    std::filesystem::create_directory(runs);
    const std::string browser = scratch.Write("browser", "#!/bin/sh\nTMPDIR='" + deep + "' exec chromium \"$@\"\n");
    std::filesystem::permissions(browser, std::filesystem::perms::owner_all);
    const std::string page = scratch.Write("page.html", "<!DOCTYPE html><canvas width=8 height=8></canvas>");
    const ScopedVariable temporary("TMPDIR", runs);
    for (int run = 0; run < 3; ++run) {
        const ProgramResult result = RunProgram(
            {"python3", SourcePath("tests/engine/support/play_page.py"), "--chromium", browser, "goto:file://" + page});
        EXPECT_THAT(result.output, HasSubstr("the browser quit"));
    }
    EXPECT_TRUE(std::filesystem::is_empty(runs));
}

}  // namespace
