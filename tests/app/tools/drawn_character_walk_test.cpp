// A new user draws a character in the program's own window, with the tool buttons and their options alone: an oval
// head, a box for the body, arms in freehand, a hat from points; the body recoloured; then the story exported as a
// movie. Each step leaves a screenshot in build/screenshots/character_*.png.

#include <gtest/gtest.h>

#include "app/view/anim_wnd.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "tests/app/support/panel_art_test.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/desktop_opener.h"
#include "tests/support/temp_dir.h"

namespace {

constexpr rgb_color kSkin = {240, 200, 160, 255};
constexpr rgb_color kShirt = {40, 90, 200, 255};
constexpr rgb_color kRed = {200, 40, 40, 255};
constexpr rgb_color kHat = {30, 30, 30, 255};

class DrawnCharacterWalk : public PanelArtTest {
protected:
    void Shot(const char* step) {
        Settle();
        SaveScreenshot(&Window(), std::string("character_") + step);
    }

    TempDir fFolder;
};

TEST_F(DrawnCharacterWalk, FromAnEmptyProjectToAMovieOfADrawnCharacter) {
    Doc()->SetSelLayer(Panel());

    // The head: an ellipse in skin colour, through the Oval option rather than Alt.
    ClickToolButton("QK_CreateShape");
    SetSwatch(0, kSkin);
    Click(Options<QK_CheckBox>().at(0));
    Settle();
    DragThrough({At(-0.15f, 0.55f), At(0, 0.4f), At(0.15f, 0.25f)});
    Shot("1_head");
    ASSERT_EQ(FillOf(ShapeAround({0, 0.4f})), kSkin);

    // The body: a box in the shirt colour, in the same layer.
    Click(Options<QK_CheckBox>().at(0));
    SetSwatch(0, kShirt);
    DragThrough({At(-0.2f, 0.22f), At(0, 0), At(0.2f, -0.3f)});
    Shot("2_body");
    EXPECT_EQ(FillOf(ShapeAround({0, -0.1f})), kShirt);
    EXPECT_EQ(Art().GetNumShapes(), 2);

    // Arms, drawn in freehand.
    ClickToolButton("QK_Freehand");
    DragThrough({At(-0.2f, 0.15f), At(-0.3f, 0.05f), At(-0.38f, -0.05f), At(-0.42f, -0.15f)});
    DragThrough({At(0.2f, 0.15f), At(0.3f, 0.05f), At(0.38f, -0.05f), At(0.42f, -0.15f)});
    Shot("3_arms");
    EXPECT_EQ(Art().GetNumShapes(), 4);

    // A hat from three points, closed on the first and filled from the options.
    ClickToolButton("QK_AddPoint");
    SetSwatch(0, kHat);
    for (const QK_Point point : {At(-0.18f, 0.5f), At(0.18f, 0.5f), At(0, 0.75f), At(-0.18f, 0.5f)}) {
        Click({fView, point});
        Settle();
    }
    Click(Options<QK_Button>().at(1));
    Shot("4_hat");
    EXPECT_EQ(FillOf(ShapeAround({0, 0.65f})), kHat);

    // The body recoloured: Select Shape shows its fill, and the swatch changes it.
    ClickToolButton("QK_SelectShape");
    Click({fView, At(0, -0.2f)});
    Settle();
    EXPECT_EQ(Options<QK_ColorSwatch>().at(0)->Value(), kShirt) << "the options show the shape's own fill";
    SetSwatch(0, kRed);
    Shot("5_recoloured");
    EXPECT_EQ(FillOf(ShapeAround({0, -0.1f})), kRed);

    // Exported as a movie, as the menu item does.
    VexoGlobals::PreferredExportFormat = "Preset|MP4 (H.264-AAC)";
    const std::string movie = fFolder.Path("character.mp4");
    fFileDialogs.WillChoose({movie});
    WhenModal([](QK_Wnd& dialog) { dialog.Layer(0)->SendMessage(MSG_OK); });
    Send(Msg::ExportMovie);
    ASSERT_TRUE(WaitFor([&] { return VexoGlobals::PreviousExportedMovie == movie.c_str(); }));
    EXPECT_GT(QK_Path(movie.c_str()).FileSize(), 1000);
    EXPECT_TRUE(fAlerts->Take().empty());
    const auto exportWindow = [] {
        for (QK_Wnd* window : QK_Wnd::AllWindows())
            if (auto* exporting = dynamic_cast<AnimWnd*>(window))
                return exporting;
        return static_cast<AnimWnd*>(nullptr);
    };
    if (AnimWnd* exporting = exportWindow())
        SaveScreenshot(exporting, "character_6_exported");
    // The window closes itself and shows the movie on the desktop.
    ASSERT_TRUE(WaitFor([&] { return !exportWindow(); }));
    ASSERT_TRUE(WaitFor([&] { return !OpenedOnTheDesktop().empty(); }));
    EXPECT_EQ(OpenedOnTheDesktop(), std::vector<std::string>{"file://" + movie});
}

}  // namespace
