// A comic artist's road through the program's own window: a page cut into a grid of panels, a picture and a balloon
// in them, music over the whole story, the automatic camera, a second page that the first fades into, and exports to
// a movie and to pictures. Each step leaves a screenshot in build/screenshots/road_*.png.

#include <gmock/gmock.h>
#include <gtest/gtest.h>

#include <algorithm>
#include <cstring>
#include <filesystem>
#include <optional>

#include "app/shell/companion_windows.h"
#include "app/timeline/page_tab.h"
#include "app/timeline/page_tab_bar.h"
#include "app/timeline/timeline_codes.h"
#include "app/timeline/timeline_wnd.h"
#include "app/view/anim_wnd.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_dialog.h"
#include "media/image/qk_image_io.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/app/support/tool_test.h"
#include "tests/engine/support/media_scene.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/synthetic_input.h"
#include "tests/support/run_program.h"

namespace {

constexpr int kWidth = 160;
constexpr int kHeight = 90;
constexpr rgb_color kPictureColor{200, 120, 40, 255};

class ComicRoad : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Doc()->SetShape(kWidth, kHeight);
        Settle();
    }

    static VexoLayer* Page() { return PlixUtils::CurrentPage(Doc()); }
    static VexoLayer* Panel(int index) { return PlixUtils::GetPanel(Page(), index); }

    /// Where the middle of a panel is seen.
    QK_Point Middle(int panel) const { return Seen(*Panel(panel), PlixUtils::PanelBounds(Panel(panel)).Center2D()); }

    void Shot(const char* step) {
        Settle();
        SaveScreenshot(&Window(), std::string("road_") + step);
    }

    /// Project Settings > Background audio, with the file chosen.
    void SetMusic(const std::string& music) {
        fFileDialogs.WillChoose({music});
        WhenModal([](QK_Wnd& dialog) {
            Click(ViewsOf<QK_CheckBox>(*dialog.Layer(0)).at(1));
            dialog.Layer(0)->SendMessage(MSG_OK);
        });
        Send(Msg::ProjectSettings);
    }

    /// Through the export dialog, as File > Export Movie does, on the test's clock; waits for the window to close.
    void Export(const char* format, const std::string& chosen) {
        VexoGlobals::PreferredExportFormat = format;
        fFileDialogs.WillChoose({chosen});
        WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
        Send(Msg::ExportMovie);
        constexpr double kPoll = 0.05;
        AnimWnd* exporting = nullptr;
        ASSERT_TRUE(WaitFor([&] {
            fClock->Advance(kPoll);
            exporting = nullptr;
            for (QK_Wnd* window : QK_Wnd::AllWindows())
                exporting = exporting ? exporting : dynamic_cast<AnimWnd*>(window);
            return exporting && exporting->Title().BeginsWith("Exported");
        }));
        SaveScreenshot(exporting, std::string("road_exported_") + (std::strchr(format, '|') + 1));
        delete exporting;  // Closing it would start the desktop's player.
    }

    /// The frames of a movie, or of the pictures that a pattern names in order, as ffmpeg reads them, in RGBA.
    static std::vector<rgb_color> Pixels(const std::string& input, bool pattern = false) {
        std::vector<std::string> command = {"ffmpeg", "-v", "error"};
        if (pattern)
            command.insert(command.end(), {"-pattern_type", "glob"});
        command.insert(command.end(), {"-i", input, "-vf", "format=rgba", "-f", "rawvideo", "-"});
        const std::string bytes = RunProgram(command).output;
        std::vector<rgb_color> pixels(bytes.size() / sizeof(rgb_color));
        std::memcpy(pixels.data(), bytes.data(), pixels.size() * sizeof(rgb_color));
        return pixels;
    }

    /// The first sample of the movie's sound that is more than a whisper, counted at 8000 a second.
    static int FirstSoundedSample(const std::string& movie) {
        const std::string bytes = RunProgram({"ffmpeg", "-v", "error", "-i", movie, "-ac", "1", "-ar", "8000", "-f",
                                              "s16le", "-acodec", "pcm_s16le", "-"})
                                      .output;
        std::vector<int16_t> samples(bytes.size() / 2);
        std::memcpy(samples.data(), bytes.data(), samples.size() * 2);
        const auto loud = std::ranges::find_if(samples, [](int16_t sample) { return std::abs(sample) > 3000; });
        return loud == samples.end() ? -1 : int(loud - samples.begin());
    }

    MediaFiles fFiles;
    std::optional<FakeClock> fClock;
};

TEST_F(ComicRoad, TwoPagesFromAGridOfPanelsToAMovieAndPictures) {
    // A grid of four panels, from the one that a new story has.
    CutIntoAGrid();
    ASSERT_EQ(PlixUtils::CountPanels(Page()), 4);
    Shot("1_grid");

    // A picture in the first panel, imported with the panel selected. The top left one is the first a reader sees.
    QK_BaseImage picture(96, 64);
    picture.Clear(kPictureColor);
    const std::string picturePath = fFiles.Picture("sunset.png", picture);
    Pick("QK_Move");
    Doc()->SetSelLayer(nullptr);
    Doc()->ClearSecondarySelection();
    int topLeft = 0;
    for (int i = 0; i < 4; ++i) {
        const QK_Vector2 at = PlixUtils::PanelBoundsWithTransform(Panel(i), 0).Center2D();
        const QK_Vector2 best = PlixUtils::PanelBoundsWithTransform(Panel(topLeft), 0).Center2D();
        topLeft = at.y - at.x > best.y - best.x ? i : topLeft;
    }
    Click({fView, Middle(topLeft)});
    ASSERT_EQ(Doc()->SelLayer(), Panel(topLeft));
    fFileDialogs.WillChoose({picturePath});
    Send(Msg::Import);
    ASSERT_TRUE(WaitFor([&] { return Doc()->GetAllMediaUsed().Count() == 1; }));
    Shot("2_picture");

    // A speech balloon in the second.
    Pick("QK_Text");
    VexoGlobals::InsertText.fText = "Look!";
    VexoGlobals::InsertText.fBalloonStyle = "speech";
    WhenModal([&](QK_Wnd& dialog) {
        Click(dynamic_cast<QK_Dialog&>(*dialog.Layer(dialog.CountLayers() - 1)).DefaultButton());
    });
    Click({fView, Middle(1)});
    ASSERT_EQ(Doc()->SelLayer()->LayerType(), LT_TEXT);
    EXPECT_EQ(PlixUtils::ParentPanel(Doc()->SelLayer()), Panel(1));
    Shot("3_balloon");

    // Music over the whole story: Project Settings > Background audio, the file's first sample already loud.
    const std::string music = fFiles.Sound("music.wav", "0.5*cos(2*PI*440*t)", 20);
    SetMusic(music);
    EXPECT_EQ(PlixUtils::BackgroundAudio(Doc()), music);

    // The automatic camera tours the grid, and a second page follows, into which the first fades.
    Doc()->SetSelLayer(Panel(0));
    Send(Msg::AutoCameraAll);
    // It visits them as they read: the top row from the left, then the bottom row.
    std::vector<std::pair<int, QK_Vector2>> visits;
    for (int i = 0; i < 4; ++i)
        visits.emplace_back(-Panel(i)->TimingOffset(), PlixUtils::PanelBoundsWithTransform(Panel(i), 0).Center2D());
    std::ranges::sort(visits, {}, &std::pair<int, QK_Vector2>::first);
    const QK_Vector2 gridMiddle = (visits.front().second + visits.back().second) / 2;
    std::vector<std::string> order;
    for (const auto& [start, at] : visits)
        order.push_back(std::string(at.y > gridMiddle.y ? "top" : "bottom") +
                        (at.x < gridMiddle.x ? " left" : " right"));
    EXPECT_THAT(order, testing::ElementsAre("top left", "top right", "bottom left", "bottom right"));
    const int firstPageEnd = PlixUtils::PageDuration(Page());
    Send(Msg::AddScene);
    ASSERT_EQ(PlixUtils::CountPages(Doc()), 2);
    TimelineWnd& timeline = *Window().Companions().Timeline();
    timeline.UpdatePageTabs();
    Settle();
    PageTab& tab = *timeline.PageTabs()->Tab(0);
    tab.PrepareTransitionMenu();
    tab.SendMessage(Timeline::FirstTransition + 1);
    EXPECT_EQ(PlixUtils::GetPage(Doc(), 0)->Metadata()->GetOr("transition", 0), 100);
    Shot("4_second_page");
    EXPECT_EQ(Window().Title(), "*Untitled.plix - Panelvia");

    // Saved, the story is clean, and picking a page, a panel and a frame leaves it so.
    Send(Msg::SaveAs, fFiles.Path("Story.plix"));
    ASSERT_EQ(Window().Title(), "Story.plix - Panelvia");
    Click({timeline.PageTabs()->Tab(0), QK_Point(8, 4)});
    Pick("QK_Move");
    Click({fView, Middle(2)});
    Send(Msg::NextFrame);
    Send(Msg::CameraView);
    Send(Msg::DirectorView);
    Settle();
    EXPECT_EQ(Window().Title(), "Story.plix - Panelvia");

    // Exported as a movie and as pictures; neither marks the story changed.
    fClock.emplace();
    const std::string movie = fFiles.Path("story.mp4");
    Export("Preset|MP4 (H.264-AAC)", movie);
    std::filesystem::create_directory(fFiles.Path("frames"));
    Export("Image|PNG", fFiles.Path("frames"));
    EXPECT_EQ(Window().Title(), "Story.plix - Panelvia");
    EXPECT_TRUE(fAlerts->Take().empty());

    // The camera starts on the picture's panel, in the movie as in the document.
    const std::vector<rgb_color> frames = Pixels(movie);
    const int moviePixels = kWidth * kHeight;
    ASSERT_GT(std::ssize(frames), firstPageEnd * moviePixels);
    EXPECT_THAT(frames[moviePixels / 2 + kWidth / 2], IsNearColor(kPictureColor, 24));

    // Every picture keeps its background see-through, in the camera's tour and in the crossfade alike.
    const std::vector<rgb_color> pictures = Pixels(fFiles.Path("frames") + "/*.png", true);
    ASSERT_EQ(pictures.size(), frames.size());
    std::vector<int> opaque;
    for (size_t frame = 0; frame < pictures.size() / moviePixels; ++frame) {
        const auto picture = pictures.begin() + std::ptrdiff_t(frame * moviePixels);
        if (std::none_of(picture, picture + moviePixels, [](rgb_color pixel) { return pixel.a == 0; }))
            opaque.push_back(int(frame));
    }
    EXPECT_THAT(opaque, testing::IsEmpty());
}

TEST_F(ComicRoad, TheMusicSoundsFromTheMoviesFirstFrame) {
    const std::string music = fFiles.Sound("music.wav", "0.5*cos(2*PI*440*t)", 5);
    SetMusic(music);
    ASSERT_EQ(PlixUtils::BackgroundAudio(Doc()), music);
    fClock.emplace();
    const std::string movie = fFiles.Path("story.mp4");
    Export("Preset|MP4 (H.264-AAC)", movie);
    // Within a millisecond.
    EXPECT_LE(FirstSoundedSample(movie), 8);
}

}  // namespace
