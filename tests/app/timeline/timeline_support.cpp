/*
 * Builds the page the timeline tests share and turns layers, frames and tabs into points that a
 * test can click. The view mode is global, so it is saved before the application starts and put
 * back after each test.
 */
#include "tests/app/timeline/timeline_support.h"

#include "app/timeline/page_tab.h"
#include "engine/layer/group/group_layer.h"
#include "gui/window/qk_wnd.h"

void TimelineTest::SetUp() {
    AppTest::SetUp();
    fSavedViewMode = VexoGlobals::PlixViewMode;
    VexoGlobals::PlixViewMode = PLIX_VIEW_DIRECTOR;
    Start();
    Window().SetShape(kScreen.x, kScreen.y - 40);
    Window().SetLocation(0, 0);
    VexoLayer* sky = NewBoxLayer(*Doc(), "Sky", 1, 1, Page());
    // Made after "Sky", so its row comes above it.
    VexoLayer* tree = NewBoxLayer(*Doc(), "Tree", 1, 1, Page());
    KeyAt(sky, 10, 1);
    KeyAt(sky, 30, 2);
    KeyAt(tree, 20, 3);
    Doc()->SetSelLayer(sky);
    Refresh();
}

void TimelineTest::TearDown() {
    VexoGlobals::PlixViewMode = fSavedViewMode;
    AppTest::TearDown();
}

void TimelineTest::KeyAt(VexoLayer* layer, int frame, float x) {
    // Keys are stored in the layer's own time: with an offset of 5, document frame 10 is stored at
    // 15.
    layer->fTranslation.SetValue(frame + layer->TotalTimingOffset(), QK_Vector3(x, 0, 0));
    layer->ClearLayerKeyCount();
}

void TimelineTest::Refresh() {
    Send(Msg::RefreshPanels);
    Settle();
}

void TimelineTest::ShowMode(int viewMode) {
    VexoGlobals::PlixViewMode = viewMode;
    Timeline().FixupScrollbars();
    Refresh();
}

QK_Point TimelineTest::RowPoint(VexoLayer* layer, int frame) {
    const QK_Rect row = Timeline().LayerRect(layer);
    // LayerRect ignores scrolling, so the scroll position is taken off here.
    return {Timeline().Scale().X(Timeline().ShownFrame(frame)), row.top + 4 - Timeline().RowScrollPos()};
}

QK_Point TimelineTest::KeyPoint(VexoLayer* layer, int frame) {
    const QK_Rect row = Timeline().LayerRect(layer);
    return {Timeline().Scale().X(Timeline().ShownFrame(frame)), row.bottom - 3 - Timeline().RowScrollPos()};
}

QK_Point TimelineTest::RulerPoint(int frame) {
    const QK_Rect ruler = Timeline().RulerRect();
    return {Timeline().Scale().X(frame), ruler.top + 4};
}

QK_Point TimelineTest::TabPoint(int tab, int x) {
    PageTabBar& bar = *Timeline().PageTabs();
    QK_Rect rect = bar.Tab(tab)->Frame();
    QK_Point at{rect.left + x, rect.top + rect.Height() / 2};
    // The tab's frame is relative to its parent, so the point goes out through the parent and then
    // into the timeline, changed in place both times.
    bar.Tab(tab)->Parent()->ViewToLayer(at);
    Timeline().LayerToView(at);
    return at;
}
