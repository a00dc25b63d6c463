/*
 * Moves the selection through the timeline's rows or the current page's panels, and shifts the
 * timing of the selected layer. The two selecting functions list the candidates, let
 * NeighboringIndex pick one with wrap-around, and refresh after the new layer is set. The shift is
 * instead made inside an UndoableEdit.
 */
#include "app/commands/keyboard_navigation.h"

#include <algorithm>

#include "app/app_host.h"
#include "app/commands/undoable_edit.h"
#include "app/messages.h"
#include "app/timeline/timeline_layer_iterator.h"
#include "base/math/numeric.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"

void SelectNeighboringRow(VexoDoc& doc, bool next) {
    std::vector<VexoLayer*> rows;
    TimelineLayerIterator iterator(VexoGlobals::PlixViewMode, &doc);
    while (VexoLayer* row = iterator.NextLayer())
        rows.push_back(row);
    // A selected layer that is not among the rows has no neighbor, so the selection then stays as
    // it is.
    const auto selected = std::ranges::find(rows, doc.SelLayer());
    if (selected == rows.end())
        return;
    doc.SetSelLayer(rows[NeighboringIndex(int(selected - rows.begin()), int(rows.size()), next)]);
    RefreshAfterEdit(&doc, kRefreshSelection | kRefreshPanels);
}

void SelectNeighboringPanel(VexoDoc& doc, bool next) {
    const std::vector<VexoLayer*> panels = PlixUtils::Panels(PlixUtils::GetPage(&doc, PlixUtils::CurrentPageID(&doc)));
    if (panels.empty())
        return;
    doc.SetSelLayer(panels[NeighboringIndex(PlixUtils::CurrentPanelID(&doc), int(panels.size()), next)]);
    RefreshAfterEdit(&doc, kRefreshSelection);
    if (VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL)
        AppHost::Current().SendToPane(Msg::ResetView);
    RefreshAfterEdit(&doc, kRefreshPanels);
}

void DelaySelectedLayer(VexoDoc& doc, int frames) {
    VexoLayer* layer = doc.SelLayer();
    if (!layer || PlixUtils::IsPage(layer) ||
        (PlixUtils::IsPanel(layer) && VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL))
        return;
    const UndoableEdit edit(&doc, layer, UndoStep::OfLayerAlone(layer), kAfterKeyChange);
    // A later start means a smaller offset: 10 delayed by 3 frames becomes 7. The subtraction is
    // done in 64 bits, so extreme values are clamped to the range of int and do not overflow.
    if (edit)
        layer->SetTimingOffset(SaturateToInt(int64_t{layer->TimingOffset()} - frames));
}
