#pragma once

#include "app/shell/companion_windows.h"
#include "app/timeline/page_tab_bar.h"
#include "app/timeline/timeline_wnd.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"

/// The application with its docked timeline, the main window sized to a small laptop's screen, and a page that
/// holds its panel and the floaters "Sky" (keyed at frames 10 and 30) and "Tree" (keyed at 20). "Sky" is selected.
class TimelineTest : public AppTest {
public:
    static TimelineWnd& Timeline() { return *Window().Companions().Timeline(); }

protected:
    static constexpr QK_Point kScreen{1366, 768};

    void SetUp() override;
    void TearDown() override;

    static VexoLayer* Page() { return PlixUtils::CurrentPage(Doc()); }
    static VexoLayer* Named(const char* name) { return LayerNamed(*Doc(), name); }
    /// Keys the layer's position at a frame, as a tool does.
    static void KeyAt(VexoLayer* layer, int frame, float x = 0);
    /// Redraws the timeline for the document as it is now.
    static void Refresh();
    static void ShowMode(int viewMode);

    /// In the timeline's coordinates: the middle of a frame's column in a layer's row, and the same in its key band.
    static QK_Point RowPoint(VexoLayer* layer, int frame);
    static QK_Point KeyPoint(VexoLayer* layer, int frame);
    static QK_Point RulerPoint(int frame);
    static QK_Point TabPoint(int tab, int x = 40);

    int fSavedViewMode = PLIX_VIEW_DIRECTOR;
};
