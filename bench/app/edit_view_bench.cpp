#include "app/view/view_painter.h"
#include "app/view/view_picker.h"
#include "bench/ratio.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/layer/group/group_layer.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "tests/engine/support/documents.h"

namespace {

/// A page of 20 panels with 10 drawings each, all of it in a view of 1280 x 720; the panels at `opacity`, the layers
/// of their shapes at `shapeOpacity`.
struct Scene {
    explicit Scene(float opacity = 1, float shapeOpacity = 1)
        : fDoc(NewStory()), fPixels(1280, 720), fPainter(fDoc.get(), fGraphics) {
        fDoc->SetShape(fPixels.Width(), fPixels.Height());
        fDoc->fCameraTrack = VexoDoc().fCameraTrack;
        fDoc->fCameraZoom = VexoDoc().fCameraZoom;
        VexoLayer* page = PlixUtils::CurrentPage(fDoc.get());
        PlixUtils::GetPanel(page, 0)->SetVisible(false);
        for (int index = 0; index < 20; ++index) {
            VexoLayer* panel = PlixUtils::AddPanel(page, 0.6f, 0.42f, true);
            panel->fTranslation.SetValue(0, {(index % 5 - 2) * 0.68f, (index / 5 - 1.5f) * 0.48f, 0});
            panel->fAlpha.SetValue(0, opacity);
            static_cast<GroupLayer*>(panel)->Layer(0)->fAlpha.SetValue(0, shapeOpacity);
            for (int drawing = 0; drawing < 10; ++drawing)
                NewBoxLayer(*fDoc, "Drawing", 0.5f - drawing * 0.04f, 0.3f, panel);
        }
        fDoc->Refresh();
        fGraphics.AttachToImage(fPixels);
        Paint();
    }

    void Paint() { fPainter.Paint({}); }

    void Render() {
        VexoRenderOptions options;
        options.fDoc = fDoc.get();
        options.fImage = &fPixels;
        VexoRenderMgr manager;
        manager.SetOptions(&options);
        while (manager.Tick()) {
        }
    }

    std::unique_ptr<VexoDoc> fDoc;
    QK_BaseImage fPixels;
    XGraphics fGraphics;
    ViewPainter fPainter;
};

/// At most 1.
void EditViewFrameOverRender(benchmark::State& state) {
    Scene scene;
    ReportRatio(
        state, [&] { scene.Paint(); }, [&] { scene.Render(); });
}
BENCHMARK(EditViewFrameOverRender);

/// The same page with its panels at half opacity, each drawn apart and laid on the view faint, over the page with its
/// panels opaque, as the user sees it while drawing in such a panel. At most 2.
void PartOpacityPanelsOverOpaque(benchmark::State& state) {
    Scene faint(0.5f);
    Scene opaque;
    ReportRatioInRounds(
        state, [&] { return ThreadSecondsOf([&] { faint.Paint(); }); },
        [&] { return ThreadSecondsOf([&] { opaque.Paint(); }); });
}
BENCHMARK(PartOpacityPanelsOverOpaque);

/// The same page with the shapes of its panels faint, so that what each panel holds is drawn apart and laid on
/// through its shape's coverage, over the page with its panels opaque, both as the program's view draws them, with
/// transparency. At most 2.5.
void FaintShapePanelsOverOpaque(benchmark::State& state) {
    constexpr int kProgramQuality =
        LDQ_FILLS | LDQ_OUTLINES | LDQ_IMAGES_HQ | LDQ_MASKING | LDQ_TRANSPARENCY | LDQ_BRUSHES | LDQ_SHAPE_EFFECTS;
    Scene faint(1, 0.3f);
    Scene opaque;
    faint.fPainter.fQualityFlags = kProgramQuality;
    opaque.fPainter.fQualityFlags = kProgramQuality;
    ReportRatioInRounds(
        state, [&] { return ThreadSecondsOf([&] { faint.Paint(); }); },
        [&] { return ThreadSecondsOf([&] { opaque.Paint(); }); });
}
BENCHMARK(FaintShapePanelsOverOpaque);

/// A page of 30 drawings sorted by depth that slide past each other at one depth, so that which is drawn in front
/// is decided by the frames before, shown at frame 1500 by two views: one through the camera, one from outside.
struct SplitScene {
    SplitScene() : fDoc(NewStory()), fPixels(640, 360), fPainter(fDoc.get(), fGraphics) {
        fDoc->SetShape(fPixels.Width(), fPixels.Height());
        fDoc->SetEndFrame(kFrame + 10);
        VexoLayer* page = PlixUtils::CurrentPage(fDoc.get());
        static_cast<GroupLayer*>(page)->SetDepthSorted(true);
        for (int index = 0; index < 30; ++index) {
            VexoLayer* drawing = NewBoxLayer(*fDoc, "Drawing", 0.2f, 0.2f, page);
            drawing->fTranslation.SetValue(0, {index * 0.02f - 0.3f, 0, 0});
            drawing->fTranslation.SetValue(kFrame, {0.3f - index * 0.02f, 0, 0});
        }
        VexoRenderMgr::BringDocumentToFrame(*fDoc, kFrame, false);
        fGraphics.AttachToImage(fPixels);
        fDoc->SetCurView(&fOutsideView);
        fDoc->EnableOutsideView(true);
        fDoc->SetCurView(&fCameraView);
        Paint();
    }

    void Paint() { fPainter.Paint({}); }

    /// A second view from outside, from another side, as a window split in three has.
    void AddSecondOutsideView() {
        fDoc->SetCurView(&fSecondOutsideView);
        fDoc->EnableOutsideView(true);
        float angleX = 0;
        float angleY = 0;
        float distance = 0;
        QK_Vector3 target;
        fDoc->GetOutsideView(&angleX, &angleY, &distance, &target, &fOutsideView);
        fDoc->SetOutsideView(angleX + 0.5f, angleY - 0.4f, distance, &target, &fSecondOutsideView);
        fDoc->SetCurView(&fCameraView);
        Paint();
    }

    /// As a window paints its two views, each making itself the current one.
    void PaintBoth() {
        fDoc->SetCurView(&fOutsideView);
        Paint();
        fDoc->SetCurView(&fCameraView);
        Paint();
    }

    static constexpr int kFrame = 1500;
    std::unique_ptr<VexoDoc> fDoc;
    QK_BaseImage fPixels;
    XGraphics fGraphics;
    ViewPainter fPainter;
    int fOutsideView = 0;
    int fSecondOutsideView = 0;
    int fCameraView = 0;
};

/// Both views of a split window painted, over one view painted twice. At most 1.2.
void SplitViewPaintsOverOneView(benchmark::State& state) {
    SplitScene split;
    SplitScene one;
    ReportRatioInRounds(
        state, [&] { return ThreadSecondsOf([&] { split.PaintBoth(); }); },
        [&] {
            return ThreadSecondsOf([&] {
                one.Paint();
                one.Paint();
            });
        });
}
BENCHMARK(SplitViewPaintsOverOneView);

/// Three views, two of them from outside, painted, over one view painted three times. At most 1.2: the orders of
/// only one outside view are kept, and the other's are sorted again from the first's at each paint, without going
/// through the frames.
void ThreeViewsPaintOverOneView(benchmark::State& state) {
    SplitScene split;
    split.AddSecondOutsideView();
    SplitScene one;
    ReportRatioInRounds(
        state,
        [&] {
            return ThreadSecondsOf([&] {
                split.fDoc->SetCurView(&split.fOutsideView);
                split.Paint();
                split.fDoc->SetCurView(&split.fSecondOutsideView);
                split.Paint();
                split.fDoc->SetCurView(&split.fCameraView);
                split.Paint();
            });
        },
        [&] {
            return ThreadSecondsOf([&] {
                one.Paint();
                one.Paint();
                one.Paint();
            });
        });
}
BENCHMARK(ThreeViewsPaintOverOneView);

/// At most 1. The point misses, so that every layer is tried.
void PickOverEditViewFrame(benchmark::State& state) {
    Scene scene;
    ViewPicker picker(scene.fDoc.get(), scene.fGraphics);
    ReportRatio(
        state,
        [&] {
            benchmark::DoNotOptimize(picker.GlobalShape({4, 4}, -1, 3));
        },
        [&] { scene.Paint(); });
}
BENCHMARK(PickOverEditViewFrame);

}  // namespace
