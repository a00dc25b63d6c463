#include <memory>
#include <string>

#include "app/timeline/timeline_wnd.h"
#include "bench/ratio.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "gui/window/qk_app.h"
#include "tests/engine/support/documents.h"

namespace {

constexpr int kKeysPerLayer = 100;

/// A timeline of 1366 x 768 points over a page of `layers` layers, each keyed `kKeysPerLayer` times, with the last
/// of them selected. It has room for the rows of 20 layers, the camera's and the panel's.
struct Timeline {
    /// `lastName`, when given, names the last layer.
    explicit Timeline(int layers, const std::string& lastName = "") : fDoc(NewStory()) {
        VexoGlobals::PlixViewMode = PLIX_VIEW_DIRECTOR;
        VexoLayer* page = PlixUtils::CurrentPage(fDoc.get());
        for (int i = 0; i < layers; ++i) {
            const std::string name = i + 1 == layers && !lastName.empty() ? lastName : "Layer " + std::to_string(i);
            VexoLayer* layer = NewBoxLayer(*fDoc, name.c_str(), 1, 1, page);
            for (int key = 1; key <= kKeysPerLayer; ++key)
                layer->fTranslation.SetValue(key * 3, QK_Vector3(float(key % 7), 0, 0));
            layer->fVisibility.SetValue(150, false);
            fDoc->SetSelLayer(layer);
        }
        fTimeline = std::make_unique<TimelineWnd>(nullptr, fDoc.get());
        fTimeline->SetShape(fPixels.Width(), fPixels.Height());
        fGraphics.AttachToImage(fPixels.Image());
        Redraw();
    }

    void Redraw() { fTimeline->DrawMe(&fGraphics, false); }

    std::unique_ptr<VexoDoc> fDoc;
    std::unique_ptr<TimelineWnd> fTimeline;
    QK_BaseImage fPixels{1366, 768};
    QK_Graphics fGraphics;
};

/// The application's fonts and resource images, which the timeline draws with.
struct Application {
    Application() : fApp("Panelvia", "1.3", false) { QK_App::InitQKSystem(); }
    ~Application() { QK_App::ShutdownQKSystem(); }

    QK_App fApp;
};

/// At most 2: only the rows and keys in sight are drawn.
void TimelineOf2000LayersOverTimelineOf20(benchmark::State& state) {
    Application application;
    Timeline many(2000);
    Timeline few(20);
    // Without pixels to draw into, the timeline would draw nothing, and the figure would mean nothing.
    const TimelineWnd& shown = *few.fTimeline;
    if (many.fTimeline->SeqRowCount() <= 2000 || shown.SeqRowCount() <= 20 ||
        shown.RowsRect().Height() < shown.SeqRowCount() * shown.LayerRowHeight()) {
        state.SkipWithError("the timeline drew no rows, or not all 20 in sight");
        return;
    }
    ReportRatio(
        state, [&] { many.Redraw(); }, [&] { few.Redraw(); });
}
BENCHMARK(TimelineOf2000LayersOverTimelineOf20);

/// About 1: a label is cut from as much of its name as the row could show. A text layer is named by its text, which
/// a paste may make megabytes long.
void TimelineWithA5MiBNameOverShortNames(benchmark::State& state) {
    Application application;
    Timeline huge(20, std::string(5 << 20, 'w'));
    Timeline shortNames(20);
    ReportRatio(
        state, [&] { huge.Redraw(); }, [&] { shortNames.Redraw(); });
}
BENCHMARK(TimelineWithA5MiBNameOverShortNames);

}  // namespace
