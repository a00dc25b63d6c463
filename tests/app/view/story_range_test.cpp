// Playing a story and exporting it lay its pages end to end for as long as they run; the story is left with the frame
// range it had, as the timeline shows it and as it is saved.

#include <gtest/gtest.h>

#include <functional>
#include <memory>
#include <string>
#include <utility>

#include "app/dialogs/anim_dlog.h"
#include "engine/story/plix_utils.h"
#include "engine/story/story_settings.h"
#include "gui/widgets/qk_text_control.h"
#include "tests/app/support/movie_export_test.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/support/temp_dir.h"

namespace {

class StoryRange : public MovieExportTest {
protected:
    static std::pair<int, int> Range() { return {Doc()->StartFrame(), Doc()->EndFrame()}; }

    /// The story as Save writes it, but for the time of writing.
    std::string SavedText() {
        Send(Msg::Save);
        EXPECT_FALSE(Doc()->IsDirty());
        std::string text = ReadWholeFile(fFolder.Path("Story.plix"));
        const size_t created = text.find("### Created:");
        return created == std::string::npos ? text : text.erase(created, text.find('\n', created) - created);
    }

    /// Opens a stored story whose first page claims to last some two billion frames, and whose second lasts 20.
    void OpenStoryOfAnEndlessPage() {
        std::unique_ptr<VexoDoc> story = NewStory(2);
        PlixUtils::SetPageDuration(PlixUtils::GetPage(story.get(), 0), 2147483000);
        PlixUtils::SetPageDuration(PlixUtils::GetPage(story.get(), 1), 20);
        story->SetPath(fFolder.Path("Story.plix").c_str());
        ASSERT_EQ(story->Save("Story.plix"), kResultOk);
        Send(Msg::Open, fFolder.Path("Story.plix"));
        ASSERT_TRUE(WaitFor([] { return Doc() && PlixUtils::CountPages(Doc()) == 2; }));
    }

    TempDir fFolder;
};

TEST_F(StoryRange, PlayingAndExportingLeaveTheRangeTheStoryWasSavedWith) {
    // A new story begins at frame 0, the first frame of its page.
    ASSERT_EQ(Doc()->StartFrame(), 0);
    PlixUtils::SetPageDuration(PlixUtils::AddPage(Doc()), 20);
    PlixUtils::SetCurrentPage(Doc(), 0);
    Send(Msg::SaveAs, fFolder.Path("Story.plix"));
    Doc()->SetCurFrame(6);
    Settle();
    const std::pair<int, int> range = Range();
    const std::string saved = SavedText();
    ASSERT_NE(saved.find("frame_range 0 "), std::string::npos);

    const std::pair<const char*, std::function<void()>> roads[] = {
        {"playback",
         [] {
             FakeClock clock;
             Send(Msg::TogglePlayback);
             clock.Advance(0.1);
             Settle();
             ASSERT_TRUE(AppHost::Current().IsPlaying());
             Send(Msg::TogglePlayback);
             ASSERT_FALSE(AppHost::Current().IsPlaying());
             // Playback leaves the story where it stopped; the user goes back.
             Doc()->SetCurFrame(6);
         }},
        {"web page",
         [this] {
             fFileDialogs.WillChoose({fFolder.Path()});
             WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
             Send(Msg::ExportHTML5);
         }},
        {"movie", [this] { ExportMovie(fFolder.Path("Story.mp4"), true); }},
    };
    for (const auto& [road, follow] : roads) {
        SCOPED_TRACE(road);
        // Each road sets out from the story as it was saved.
        Doc()->SetStartFrame(range.first);
        Doc()->SetEndFrame(range.second);
        follow();
        Settle();
        EXPECT_EQ(Range(), range);
        EXPECT_EQ(Doc()->CurFrame(), 6);
        EXPECT_FALSE(Doc()->IsDirty());
        const std::string text = SavedText();
        EXPECT_TRUE(text == saved) << text.substr(0, text.find("fps"));
    }
}

// A page of a stored story that claims to last some two billion frames plays as the longest page the program makes,
// where laying it out froze the window for minutes.
TEST_F(StoryRange, APageStoredAsLastingForEverPlaysAsTheLongestPage) {
    OpenStoryOfAnEndlessPage();
    ASSERT_FALSE(HasFatalFailure());
    EXPECT_EQ(Doc()->EndFrame(), kLongestDuration);

    FakeClock clock;
    Send(Msg::TogglePlayback);
    ASSERT_TRUE(AppHost::Current().IsPlaying());
    EXPECT_EQ(PlixUtils::GetPage(Doc(), 1)->TimingOffset(), -1 - kLongestDuration) << "the second page follows";
    Send(Msg::TogglePlayback);
    EXPECT_FALSE(AppHost::Current().IsPlaying());
}

// Each page lasts at most the longest page, but a story of such pages lasts longer. The Export Movie dialog showed the
// story's end, refused it at the first OK as past the last frame, and the second OK exported all but the last page.
TEST_F(StoryRange, AStoryLongerThanTheLongestPageExportsToItsEnd) {
    OpenStoryOfAnEndlessPage();
    ASSERT_FALSE(HasFatalFailure());
    AnimDlog::fSavedDoc = nullptr;

    const int end = 1 + kLongestDuration + 20;  // the first frame, the capped page and the second page
    bool asked = false;
    WhenModal([&](QK_Wnd& window) {
        auto* dialog = dynamic_cast<AnimDlog*>(window.Layer(0));
        ASSERT_NE(dialog, nullptr);
        asked = true;
        EXPECT_EQ(QK_Dialog::TypedInt(dialog->EndField()), end);
        EXPECT_TRUE(dialog->ValidateData()) << "the first OK";
        EXPECT_EQ(QK_Dialog::TypedInt(dialog->EndField()), end);
        dialog->SendMessage(MSG_CANCEL);  // rather than render a million frames
    });
    Send(Msg::ExportMovie);
    EXPECT_TRUE(asked);
    AnimDlog::fSavedDoc = nullptr;
}

}  // namespace
