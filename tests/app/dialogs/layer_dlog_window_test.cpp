/*
 * Drives the layer settings dialog through a real window: a message opens it for the selected
 * layer, synthetic input edits it, and the main layer is asked which dialog is open. Settle
 * follows the key presses that commit or close, so that their effects are in place before the
 * checks.
 */
#include "app/dialogs/layer_dlog.h"

#include "app/dialogs/layer/general_tab.h"
#include "app/view/main_layer.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/story/story_settings.h"
#include "gui/widgets/qk_check_box.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_wnd.h"
#include "tests/app/support/app_test.h"
#include "tests/gui/support/synthetic_input.h"

namespace {

using LayerSettingsInWindow = AppTest;

TEST_F(LayerSettingsInWindow, TheWindowMenuOpensOneDialogThatFollowsTheSelection) {
    Start();
    MainLayer& main = *Window().GetMainLayer();
    VexoLayer* page = PlixUtils::CurrentPage(Doc());
    Doc()->SetSelLayer(page);
    Send(Msg::LayerSettings);
    auto* dialog = dynamic_cast<LayerDlog*>(main.LayerSettingsDialog());
    ASSERT_NE(dialog, nullptr);
    EXPECT_EQ(dialog->ShownLayer(), page);
    // A second request must yield the same pointer, neither a new dialog nor null.
    Send(Msg::EditLayerSettings);
    EXPECT_EQ(main.LayerSettingsDialog(), dialog) << "the open dialog only comes to the front";

    VexoLayer* panel = PlixUtils::GetPanel(page, 0);
    Doc()->SetSelLayer(panel);
    // The selection alone is not relied on here: the main layer is told directly, and the open
    // dialog then shows the panel.
    main.OnLayerChange();
    EXPECT_EQ(dialog->ShownLayer(), panel);

    PressKey(dialog->DialogWnd(), KEY_ESCAPE);
    Settle();
    EXPECT_EQ(main.LayerSettingsDialog(), nullptr);
}

// Laying the pages out walks each of their frames: a Scene duration typed as a huge number froze the window for
// minutes.
TEST_F(LayerSettingsInWindow, AHugeSceneDurationIsHeldToTheLongestAPageCanLast) {
    Start();
    VexoLayer* page = PlixUtils::CurrentPage(Doc());
    Doc()->SetSelLayer(page);
    Send(Msg::LayerSettings);
    auto* dialog = dynamic_cast<LayerDlog*>(Window().GetMainLayer()->LayerSettingsDialog());
    ASSERT_NE(dialog, nullptr);
    // The duration field has to be enabled before it can be typed into, hence this click first.
    Click(dialog->General()->PageAutomaticBox());
    QK_TextControl* field = dialog->General()->PageDurationField();
    ASSERT_TRUE(field->IsEnabled());
    Click(field);
    // Typing then replaces the old value instead of adding digits to it.
    field->SelectAll();
    // 2000000000 still fits a signed 32-bit int, whose maximum is 2147483647, so the 1000000 read
    // back comes from a limit, not from overflow.
    TypeText(dialog->DialogWnd(), "2000000000");
    PressKey(dialog->DialogWnd(), KEY_RETURN);
    Settle();
    ASSERT_EQ(Window().GetMainLayer()->LayerSettingsDialog(), dialog) << "the dialog stays open";
    EXPECT_EQ(QK_String(field->Value()), "1000000");
    EXPECT_EQ(page->Metadata()->GetInt(kPageDurationKey), 0) << "nothing is stored yet";

    // With the field's value already held to the limit, this second Return closes the dialog and
    // writes the duration to the page.
    PressKey(dialog->DialogWnd(), KEY_RETURN);
    Settle();
    EXPECT_EQ(Window().GetMainLayer()->LayerSettingsDialog(), nullptr);
    EXPECT_EQ(page->Metadata()->GetInt(kPageDurationKey), kLongestDuration);
    EXPECT_EQ(Doc()->EndFrame(), kLongestDuration);
}

}  // namespace
