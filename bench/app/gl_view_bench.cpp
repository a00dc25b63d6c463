#include <algorithm>
#include <cmath>
#include <string>

#include "app/view/main_layer.h"
#include "app/view/plix_view.h"
#include "bench/ratio.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/image/image_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/image/alpha_math.h"
#include "gfx/image/qk_base_image.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/media_scene.h"
#include "tests/gfx/support/test_images.h"

namespace {

/// The main window on OpenGL, which is Mesa's software renderer on the private display, showing through the camera a
/// page of 20 panels, which a window below fills.
class PanelsWindow : public AppTest {
public:
    void Close() { TearDown(); }
    void TestBody() override {}

    static PlixView& View() { return *Window().GetMainLayer()->CurEditView(); }

protected:
    /// Opens the window, the page's panels each given to `fill` with its index.
    template <class Fill>
    void Open(Fill fill) {
        VexoGlobals::OpenGLEnabled = true;
        SetUp();
        Start();
        VexoLayer* page = PlixUtils::CurrentPage(Doc());
        PlixUtils::GetPanel(page, 0)->SetVisible(false);
        for (int index = 0; index < 20; ++index) {
            VexoLayer* panel = PlixUtils::AddPanel(page, 0.6f, 0.42f, true);
            panel->fTranslation.SetValue(0, {(index % 5 - 2) * 0.68f, (index / 5 - 1.5f) * 0.48f, 0});
            fill(index, *panel);
        }
        View().SetViewMode(PLIX_VIEW_CAMERA);
        Settle();
    }

    /// Adds 10 pictures of one red to `in`, masked by what holds them.
    void AddPictures(VexoLayer& in) {
        if (fPicture.empty())
            fPicture = fFiles.Picture("picture.png", SolidImage(64, 64, {200, 40, 40, 255}));
        for (int drawing = 0; drawing < 10; ++drawing) {
            auto* layer = static_cast<ImageLayer*>(NewLayer(*Doc(), LT_IMAGE, "picture.png", &in));
            layer->SetSourceImage(fPicture.c_str());
            layer->fScale.SetValue(0, {0.5f - drawing * 0.04f, 0.3f, 1});
        }
    }

    /// The wall-clock seconds of a paint, until its pixels are read back: Mesa draws on threads of its own.
    double PaintSeconds() {
        return SecondsOf([&] {
            View().DrawMe();
            View().CapturePixels(fSeen, false);
        });
    }

    MediaFiles fFiles;

private:
    std::string fPicture;
    QK_BaseImage fSeen;
};

/// The page's panels with 10 pictures each, which OpenGL draws itself.
class PicturePanelsWindow : public PanelsWindow {
public:
    void Open() {
        PanelsWindow::Open([this](int index, VexoLayer& panel) {
            fPanels[index] = &panel;
            AddPictures(panel);
        });
    }

    /// The seconds of a paint with the panels at `opacity`.
    double Paint(float opacity) {
        for (VexoLayer* panel : fPanels)
            panel->fAlpha.SetValue(0, opacity);
        Doc()->Refresh();
        return PaintSeconds();
    }

private:
    VexoLayer* fPanels[20] = {};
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

/// The page's panels each with a group that hides all but its mask, a round picture, through which 10 pictures show.
class RoundMaskPanelsWindow : public PanelsWindow {
public:
    void Open() {
        for (const bool soft : {false, true}) {
            QK_BaseImage round = SolidImage(64, 64, {40, 200, 40, 255});
            for (int y = 0; y < 64; ++y) {
                for (int x = 0; x < 64; ++x) {
                    const float distance = std::hypot(float(x) - 31.5f, float(y) - 31.5f);
                    const float alpha = soft ? std::clamp((30 - distance) / 2, 0.0f, 1.0f) : distance < 29 ? 1 : 0;
                    Pixel32& pixel = round.Row32(y)[x];
                    pixel = Pixel32::FromWord(MulAlphaWord(uint8_t(alpha * 255), pixel.Word()));
                }
            }
            fRounds[soft] = fFiles.Picture(soft ? "soft.png" : "hard.png", round);
        }
        PanelsWindow::Open([this](int index, VexoLayer& panel) {
            auto* group = static_cast<GroupLayer*>(NewLayer(*Doc(), LT_GROUP, "Masked", &panel));
            group->SetGroupMask(GROUP_MASK_HIDE_ALL);
            group->SetMaskingMode(MM_MASKED);
            fMasks[index] = static_cast<ImageLayer*>(NewLayer(*Doc(), LT_IMAGE, "round.png", group));
            fMasks[index]->SetSourceImage(fRounds[0].c_str());
            fMasks[index]->SetMaskingMode(MM_ADD_MASK_INVIS);
            fMasks[index]->fScale.SetValue(0, {0.4f, 0.4f, 1});
            AddPictures(*group);
        });
    }

    /// The seconds of a paint with the masks' pictures soft at the edge or hard.
    double Paint(bool soft) {
        if (soft != fSoft) {
            for (ImageLayer* mask : fMasks)
                mask->SetSourceImage(fRounds[soft].c_str());
            fSoft = soft;
            Doc()->Refresh();
            View().DrawMe();
        }
        return PaintSeconds();
    }

private:
    std::string fRounds[2];
    ImageLayer* fMasks[20] = {};
    bool fSoft = false;
};

/// The page with its masks' round pictures smoothed at the edge, two of their pixels from opaque to clear, over the
/// page with them cut hard: a picture part opaque anywhere makes the view draw what it masks in software, through the
/// picture's coverage, where a hard-edged one takes the one-bit mask on OpenGL.
void OpenGLSoftPictureMasksOverHard(benchmark::State& state) {
    RoundMaskPanelsWindow window;
    window.Open();
    ReportRatioInRounds(
        state, [&] { return window.Paint(true); }, [&] { return window.Paint(false); });
    state.counters["opengl"] = RoundMaskPanelsWindow::View().IsGLViewValid();
    window.Close();
}
BENCHMARK(OpenGLSoftPictureMasksOverHard)->Iterations(15);

}  // namespace
