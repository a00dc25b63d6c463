/*
 * Drags a panel across the stage with synthetic mouse events and compares the X field of the
 * object stop point panel with the layer's own translation. The layer must be selected and the
 * move tool active before the panel opens and the drag begins. The field is read once with the
 * button still down and once after release.
 */
#include "app/shell/companion_windows.h"
#include "engine/story/plix_utils.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_docking_view.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/app/support/tool_test.h"

namespace {

/// The order in which the object stop point panel adds its number fields.
enum ObjectField { kObjectFrame, kObjectHold, kBlur, kOpacity, kX, kY };

using SelectionFields = ToolTest;

TEST_F(SelectionFields, TheObjectPanelFollowsAPanelWhileItIsDragged) {
    VexoLayer* box = PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0);
    Doc()->SetSelLayer(box);
    Send(Msg::LayersChanged);
    Window().GetMainLayer()->ActivateToolByName("QK_Move");
    Send(Msg::ToggleObjectStopPoint);
    QK_DockingView* stops = Window().Companions().Panel(PanelKind::ObjectStopPoint);
    ASSERT_NE(stops, nullptr);
    Settle();
    QK_TextControl* x = ViewsOf<QK_TextControl>(static_cast<QK_View*>(stops)).at(kX);
    const float before = x->FloatValue();

    const QK_Point from = Seen(*box, {0, 0});
    MoveMouse({fView, from});
    PressMouse({fView, from});
    MoveMouse({fView, from + QK_Point(20, 0)});
    // Both moves are measured from the starting point, so the drag covers 60 pixels in all, not
    // 80.
    MoveMouse({fView, from + QK_Point(60, 0)});
    Settle();
    const float dragged = box->fTranslation.GetValue(Doc()->CurFrame()).x;
    // Without this, a drag that moved nothing would let the comparison below pass on two unchanged
    // values.
    ASSERT_GT(dragged, before);
    EXPECT_NEAR(x->FloatValue(), dragged, 1e-3f) << "before the button is let go";
    ReleaseMouse({fView, from + QK_Point(60, 0)});
    Settle();
    EXPECT_NEAR(x->FloatValue(), box->fTranslation.GetValue(Doc()->CurFrame()).x, 1e-3f);
}

}  // namespace
