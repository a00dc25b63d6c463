// A new user's first story, made with the mouse alone in the program's own window: a panel, a cut, a picture, a
// shape, a text, an animation between two frames, a camera move, playing and exporting. Each step leaves a
// screenshot in build/screenshots/walk_*.png.

#include <gtest/gtest.h>

#include <optional>

#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/anim_wnd.h"
#include "app/view/main_layer.h"
#include "app/view/plix_tool_view.h"
#include "app/view/plix_view.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/text/text_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_dialog.h"
#include "gui/widgets/qk_tool_bar.h"
#include "media/image/qk_image_io.h"
#include "script/gui/qk_lua_console.h"
#include "script/gui/qki_console_view.h"
#include "tests/app/support/tool_test.h"
#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/synthetic_input.h"

namespace {

class FirstStoryWalk : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Doc()->SetShape(320, 180);
        Settle();
    }

    static MainLayer& Layer() { return *Window().GetMainLayer(); }
    static PlixToolView& Tools() { return *Layer().ToolView(); }

    /// Clicks the button of the tool with that table, in the bar of its group.
    void ClickTool(const char* table) {
        ScriptManager& scripts = *AppHost::Current().Scripts();
        const ToolScript* wanted = nullptr;
        for (int i = 0; i < scripts.CountTools() && !wanted; ++i) {
            if (scripts.Tool(i) && scripts.Tool(i)->fTableName == table)
                wanted = scripts.Tool(i);
        }
        ASSERT_NE(wanted, nullptr) << table;
        // Its cell among the tools of its group.
        int cell = 0;
        for (int i = 0; scripts.Tool(i) != wanted; ++i)
            cell += !scripts.Tool(i)->fIsSpacer && scripts.Tool(i)->fGroupLabel == wanted->fGroupLabel;
        QK_ToolBar* bar = wanted->fGroupLabel == "Move"   ? Tools().fMoveBar
                          : wanted->fGroupLabel == "Draw" ? Tools().fMoreToolBars.front()
                                                          : Tools().fCreateBar;
        Click({bar, bar->GetButtonRect(cell).LeftTop() + QK_Point(8, 8)});
        Settle();
        ASSERT_EQ(Layer().CurTool(), wanted) << table;
    }

    void ClickButton(QK_ToolBar* bar, int cell) {
        Click({bar, bar->GetButtonRect(cell).LeftTop() + QK_Point(8, 8)});
        Settle();
    }

    void DragInView(QK_Point from, QK_Point to, unsigned modifiers = 0) {
        DragThrough({from, QK_Point((from.x + to.x) / 2, (from.y + to.y) / 2), to}, modifiers);
    }

    void Shot(const char* step) {
        Settle();
        SaveScreenshot(&Window(), std::string("walk_") + step);
    }

    static VexoLayer* Page() { return PlixUtils::CurrentPage(Doc()); }

    TempDir fFolder;
    std::optional<FakeClock> fClock;
};

TEST_F(FirstStoryWalk, FromAnEmptyPageToAnExportedMovie) {
    VexoLayer& page = *Page();
    const int panelsAtStart = PlixUtils::CountPanels(&page);

    // A panel, dragged out beside the one that the new story has.
    ClickTool("QK_AddPanel");
    DragInView(Seen(page, {-1.7f, 0.9f}), Seen(page, {-1.1f, -0.9f}));
    Shot("1_panel");
    ASSERT_EQ(PlixUtils::CountPanels(&page), panelsAtStart + 1);
    VexoLayer* drawn = Doc()->SelLayer();
    ASSERT_TRUE(PlixUtils::IsPanel(drawn));

    // Cut in two across its middle: the new panel is selected, the other stays whole.
    ClickTool("QK_CutPanels");
    DragInView(Seen(page, {-1.8f, 0}), Seen(page, {-1.0f, 0}));
    Shot("2_cut");
    ASSERT_EQ(PlixUtils::CountPanels(&page), panelsAtStart + 2);

    // A picture, through the import button, then placed with the move tool.
    QK_BaseImage picture(96, 64);
    picture.Clear({200, 120, 40, 255});
    const std::string path = fHome.Path("sunset.png");
    ASSERT_EQ(QK_ImageIo::SaveImage(path.c_str(), &picture, QK_ImageIo::Format_PNG, 100), 0);
    VexoLayer* big = PlixUtils::GetPanel(&page, 0);
    ClickTool("QK_Move");
    Click({fView, Seen(*big, {0, 0})});
    ASSERT_EQ(Doc()->SelLayer(), big);
    fFileDialogs.WillChoose({path});
    Send(Msg::Import);
    ASSERT_TRUE(WaitFor([&] { return Doc()->GetAllMediaUsed().Count() == 1; }));
    VexoLayer* image = nullptr;
    for (const auto& child : static_cast<GroupLayer*>(big)->Children()) {
        if (child->LayerType() == LT_IMAGE)
            image = child.get();
    }
    ASSERT_NE(image, nullptr);
    EXPECT_EQ(PlixUtils::ParentPanel(image), big);
    Shot("3_picture");
    // In the panel view a press picks what is inside the panel.
    ClickButton(Tools().fViewModeBar, 2);
    ASSERT_EQ(VexoGlobals::PlixViewMode, PLIX_VIEW_PANEL);
    const QK_Vector3 imageAt = image->fTranslation.GetValue(0);
    DragInView(Seen(*image, {0, 0}), Seen(*image, {0, 0}) + QK_Point(40, 20));
    Settle();
    EXPECT_EQ(Doc()->SelLayer(), image);
    EXPECT_GT(image->fTranslation.GetValue(0).x, imageAt.x);
    Shot("4_placed");

    // A shape in the panel.
    ClickTool("QK_CreateShape");
    const QK_Point corner = Seen(*big, {-0.8f, -0.2f});
    DragInView(corner, corner + QK_Point(60, 40));
    ASSERT_EQ(Doc()->SelLayer()->LayerType(), LT_VECTOR);
    EXPECT_EQ(PlixUtils::ParentPanel(Doc()->SelLayer()), big);
    Shot("5_shape");

    // A speech balloon, from the Insert Text dialog that the text tool opens.
    ClickTool("QK_Text");
    VexoGlobals::InsertText.fText = "Look!";
    VexoGlobals::InsertText.fBalloonStyle = "speech";
    WhenModal([&](QK_Wnd& dialog) {
        SaveScreenshot(&dialog, "walk_6_text_dialog");
        Click(dynamic_cast<QK_Dialog&>(*dialog.Layer(dialog.CountLayers() - 1)).DefaultButton());
    });
    Click({fView, Seen(*big, {0.5f, 0.4f})});
    Settle();
    VexoLayer* text = Doc()->SelLayer();
    ASSERT_EQ(text->LayerType(), LT_TEXT);
    EXPECT_EQ(static_cast<TextLayer*>(text)->TextParams().fBalloonStyle, "speech");
    Shot("6_text");

    // Animated: a dozen frames on, the text is moved, and the frames between follow.
    for (int i = 0; i < 12; ++i)
        ClickButton(Tools().fPlaybackBar, 4);
    ASSERT_EQ(Doc()->CurFrame(), 12);
    ClickTool("QK_Move");
    const QK_Vector3 textAt = text->fTranslation.GetValue(0);
    const QK_Point textSeen = Seen(*text, {0, 0});
    DragInView(textSeen, textSeen - QK_Point(60, 0));
    const int textFrame = text->DocToLayerFrame(12);
    EXPECT_LT(text->fTranslation.GetValue(textFrame).x, textAt.x - 0.1f);
    EXPECT_NEAR(text->fTranslation.GetValue(0).x, textAt.x, 0.001f) << "the first stop point stays";
    EXPECT_LT(text->fTranslation.GetValue(textFrame / 2).x, textAt.x);
    Shot("7_animated");

    // The camera, in the camera view, moves in over the same frames.
    ClickButton(Tools().fViewModeBar, 1);
    ClickTool("QK_Camera");
    const QK_Point middle(fView->Width() / 2, fView->Height() / 2);
    DragInView(middle, middle - QK_Point(0, 60), MODIFIER_SHIFT);
    EXPECT_GT(Doc()->fCameraZoom.GetValue(12), Doc()->fCameraZoom.GetValue(0));
    Shot("8_camera");

    // Played from the start, on a clock of the test's own: a slow machine would show fewer of the second's frames,
    // and might reach the end before one in the middle was seen. The window's timers keep to it from here on.
    ClickButton(Tools().fPlaybackBar, 1);
    EXPECT_EQ(Doc()->CurFrame(), 0);
    fClock.emplace();
    ClickButton(Tools().fPlaybackBar, 3);
    const int first = Doc()->CurFrame();
    fClock->Advance(5 / Doc()->Fps());
    EXPECT_EQ(Doc()->CurFrame(), first + 5);
    Shot("9_playing");
    // The story is a second long, and stops by itself.
    fClock->Advance(1);
    EXPECT_FALSE(AppHost::Current().IsPlaying());

    // Exported as a movie, as the menu item does.
    VexoGlobals::PreferredExportFormat = "Preset|MP4 (H.264-AAC)";
    const std::string movie = fFolder.Path("story.mp4");
    fFileDialogs.WillChoose({movie});
    WhenModal([](QK_Wnd& dialog) {
        SaveScreenshot(&dialog, "walk_10_export_dialog");
        dialog.Layer(0)->SendMessage(MSG_OK);
    });
    Send(Msg::ExportMovie);
    // The export window looks at its render thread by a timer.
    constexpr double kPoll = 0.05;
    ASSERT_TRUE(WaitFor([&] {
        fClock->Advance(kPoll);
        return VexoGlobals::PreviousExportedMovie == movie.c_str();
    }));
    EXPECT_GT(QK_Path(movie.c_str()).FileSize(), 1000);
    EXPECT_TRUE(fAlerts->Take().empty());
    for (QK_Wnd* window : QK_Wnd::AllWindows()) {
        if (auto* exporting = dynamic_cast<AnimWnd*>(window)) {
            SaveScreenshot(exporting, "walk_11_exported");
            delete exporting;  // Closing it would start the desktop's player.
            break;
        }
    }
}

}  // namespace
