// The stop-point panels and the small dialogs as the main window opens them.

#include "app/dialogs/camera_stop_point_dlog.h"
#include "app/dialogs/object_stop_point_dlog.h"
#include "app/shell/companion_windows.h"
#include "engine/story/plix_utils.h"
#include "gui/widgets/qk_dialog.h"
#include "tests/app/dialogs/support/dialog_runner.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/screenshot.h"

namespace {

using CompanionPanels = AppTest;

// The opacity key is at frame 12 and the camera key at frame 7, yet both panels must report 12
// while the document is at 12: the stop frame follows the document's current frame, not the place
// of a key.
TEST_F(CompanionPanels, DockedStopPointPanelsFollowTheFrameAndTheSelection) {
    Start();
    VexoDoc* doc = Doc();
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(doc), 0);
    VexoLayer* box = NewBoxLayer(*doc, "Box", 1, 1, panel);
    doc->SetSelLayer(box);
    box->fAlpha.SetValue(12, 0.5f);
    doc->fCameraZoom.SetValue(7, 3);
    Send(Msg::ToggleObjectStopPoint);
    Send(Msg::ToggleCameraStopPoint);
    const CompanionWindows& companions = Window().Companions();
    // Asserted, not just expected, because the panels are dereferenced below.
    ASSERT_NE(companions.DockedPanel(PanelKind::ObjectStopPoint), nullptr);
    ASSERT_NE(companions.DockedPanel(PanelKind::CameraStopPoint), nullptr);
    ObjectStopPointDlog* objects = companions.ObjectStopPoint();
    CameraStopPointDlog* camera = companions.CameraStopPoint();

    doc->SetCurFrame(12);
    // Only the first frame change is followed by a refresh message. The later change to frame 7
    // sends none, so it shows that the frame notification alone updates the panel.
    Send(Msg::RefreshPanels);
    EXPECT_EQ(objects->ShownLayer(), box);
    EXPECT_EQ(objects->StopFrame(), 12);
    EXPECT_EQ(camera->StopFrame(), 12);
    SaveScreenshot(&Window(), "stop point panels docked");

    Send(Msg::DockCameraStopPoint);  // Floats it.
    EXPECT_EQ(companions.DockedPanel(PanelKind::CameraStopPoint), nullptr);
    // The panel is asked for again instead of going through camera, so the checks don't depend on
    // floating keeping the same object.
    ASSERT_NE(companions.CameraStopPoint(), nullptr);
    doc->SetCurFrame(7);
    EXPECT_EQ(companions.CameraStopPoint()->StopFrame(), 7) << "the frame notification reaches a floating panel";
    SaveScreenshot(companions.CameraStopPoint()->Window(), "camera stop point floating");
}

TEST_F(CompanionPanels, TheWindowsDialogsOpenAndCancelWithoutAChange) {
    Start();
    ASSERT_NE(Doc(), nullptr);
    const std::string before = DocumentText(*Doc());
    for (const int code : {int(Msg::ProjectSettings), int(Msg::ShakeObject), int(Msg::SequenceVisibility)}) {
        bool shown = false;
        // Set up before the message is sent, since the dialog is answered while Send is still
        // running. Without the flag, a command that opened nothing would pass the comparison at
        // the end.
        WhenModal([&shown](QK_Wnd& window) {
            shown = true;
            PressKey(&window, KEY_ESCAPE);
        });
        Send(code);
        EXPECT_TRUE(shown) << code;
    }
    EXPECT_EQ(DocumentText(*Doc()), before);
}

}  // namespace
