// Closing a window whose render thread is waiting for the main thread.

#include <gtest/gtest.h>
#include <unistd.h>

#include "app/view/anim_wnd.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/layer_codes.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "gui/window/weak_ptr.h"
#include "tests/app/support/app_test.h"
#include "tests/app/support/main_thread_waits.h"

namespace {

class ClosingDuringARender : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Start();
        Doc()->SetShape(160, 90);
    }
};

TEST_F(ClosingDuringARender, AnExportWhoseLayerScriptWaitsForTheMainThreadStops) {
    const std::string marker = fHome.Path("rendering");
    // The window shows frame 0 and the export starts at frame 5, so only the export's script marks that it runs, and
    // then waits for the main thread to deliver the notice of the new name.
    const std::string script = fHome.Write("rename.lua", R"(
        function LayerScript(context)
            if context.frame >= 5 then
                io.open([[)" + marker + R"(]], "w"):close()
                context.document:Layer(0):SetName("Renamed")
            end
        end)");
    PlixUtils::SetPageDuration(PlixUtils::CurrentPage(Doc()), 1000);
    PlixUtils::UpdateDocumentDuration(Doc());
    Doc()->Layer(0)->SetLayerScript(script.c_str());
    const RenameObserver observer;

    auto options = std::make_unique<VexoRenderOptions>();
    options->fOutputPath = fHome.Path("frame.png").c_str();
    options->fStartFrame = 5;
    options->fEndFrame = 1000;
    const WeakPtr<AnimWnd> window = new AnimWnd({0, 0, 351, 211}, Doc(), std::move(options), nullptr, true, false);
    // No event is handled meanwhile, so the render thread is left waiting.
    for (int step = 0; step < 30000 && !QK_Path(marker.c_str()).FileExists(); ++step)
        usleep(1000);
    ASSERT_TRUE(QK_Path(marker.c_str()).FileExists()) << "the export did not reach the script";

    fAlerts->WillPress(1);  // Yes, stop it.
    {
        const HangGuard guard("closing the export window");
        window->CloseWindow();
    }
    EXPECT_TRUE(WaitFor([&] { return !window; }));
    EXPECT_EQ(fAlerts->Take().size(), 1u);
    EXPECT_GE(observer.fHeard, 1);
}

}  // namespace
