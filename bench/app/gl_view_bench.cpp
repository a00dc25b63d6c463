#include <string>

#include "app/view/main_layer.h"
#include "app/view/plix_view.h"
#include "bench/ratio.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_base_image.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/media_scene.h"
#include "tests/gfx/support/test_images.h"

namespace {

/// The main window on OpenGL, which is Mesa's software renderer on the private display, showing through the camera a
/// page of 20 panels with 10 pictures each, which OpenGL draws itself.
class PicturePanelsWindow : public AppTest {
public:
    void Open() {
        VexoGlobals::OpenGLEnabled = true;
        SetUp();
        Start();
        VexoLayer* page = PlixUtils::CurrentPage(Doc());
        PlixUtils::GetPanel(page, 0)->SetVisible(false);
        const std::string picture = fFiles.Picture("picture.png", SolidImage(64, 64, {200, 40, 40, 255}));
        for (int index = 0; index < 20; ++index) {
            VexoLayer* panel = PlixUtils::AddPanel(page, 0.6f, 0.42f, true);
            panel->fTranslation.SetValue(0, {(index % 5 - 2) * 0.68f, (index / 5 - 1.5f) * 0.48f, 0});
            fPanels[index] = panel;
            for (int drawing = 0; drawing < 10; ++drawing) {
                auto* layer = static_cast<ImageLayer*>(NewLayer(*Doc(), LT_IMAGE, "picture.png", panel));
                layer->SetSourceImage(picture.c_str());
                layer->fScale.SetValue(0, {0.5f - drawing * 0.04f, 0.3f, 1});
            }
        }
        View().SetViewMode(PLIX_VIEW_CAMERA);
        Settle();
    }
    void Close() { TearDown(); }
    void TestBody() override {}

    static PlixView& View() { return *Window().GetMainLayer()->CurEditView(); }

    /// The wall-clock seconds of a paint with the panels at `opacity`, until its pixels are read back: Mesa draws on
    /// threads of its own.
    double Paint(float opacity) {
        for (VexoLayer* panel : fPanels)
            panel->fAlpha.SetValue(0, opacity);
        Doc()->Refresh();
        return SecondsOf([&] {
            View().DrawMe();
            View().CapturePixels(fSeen, false);
        });
    }

private:
    MediaFiles fFiles;
    VexoLayer* fPanels[20] = {};
    QK_BaseImage fSeen;
};

/// The page with its panels at half opacity, each drawn apart and laid on the view as a texture, over the page with
/// its panels opaque. At most 2. The counter "opengl" tells whether the view was still on OpenGL at the end.
void OpenGLPartOpacityPanelsOverOpaque(benchmark::State& state) {
    PicturePanelsWindow window;
    window.Open();
    ReportRatioInRounds(
        state, [&] { return window.Paint(0.5f); }, [&] { return window.Paint(1); });
    state.counters["opengl"] = PicturePanelsWindow::View().IsGLViewValid();
    window.Close();
}
BENCHMARK(OpenGLPartOpacityPanelsOverOpaque)->Iterations(15);

}  // namespace
