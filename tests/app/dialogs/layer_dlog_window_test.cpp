#include "app/dialogs/layer_dlog.h"
#include "app/view/main_layer.h"
#include "engine/document/vexo_doc.h"
#include "engine/story/plix_utils.h"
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
    Send(Msg::EditLayerSettings);
    EXPECT_EQ(main.LayerSettingsDialog(), dialog) << "the open dialog only comes to the front";

    VexoLayer* panel = PlixUtils::GetPanel(page, 0);
    Doc()->SetSelLayer(panel);
    main.OnLayerChange();
    EXPECT_EQ(dialog->ShownLayer(), panel);

    PressKey(dialog->DialogWnd(), KEY_ESCAPE);
    Settle();
    EXPECT_EQ(main.LayerSettingsDialog(), nullptr);
}

}  // namespace
