// What a press, a drag and a release do on a sequence row: its icons, its keys, and moving the layer in time or in
// the stack.

#include <algorithm>
#include <cstdint>
#include <cstdlib>

#include "app/commands/lock_check.h"
#include "app/commands/undoable_edit.h"
#include "app/messages.h"
#include "app/timeline/timeline_wnd.h"
#include "base/math/numeric.h"
#include "base/message/qk_message.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/layer_codes.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/group/group_layer.h"
#include "engine/render/frame_history.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/widgets/qk_scroll_bar.h"
#include "gui/window/qk_app.h"

namespace {

/// A sideways move further than this many frames gives up a restack.
constexpr int kRestackReach = 12;
/// A drag past the view scrolls it by this many frames.
constexpr int kDragScrollFrames = 6;
/// A press this close to a row's bottom, plus the key glyph's height, picks a key.
constexpr int kKeyBandSlack = 2;

bool DirectorOrCamera() {
    return VexoGlobals::PlixViewMode == PLIX_VIEW_DIRECTOR || VexoGlobals::PlixViewMode == PLIX_VIEW_CAMERA;
}

int KeyGlyphHeight() {
    const QK_image* glyph = QK_App::gApp ? QK_App::gApp->ResourceImage("keyframe") : nullptr;
    return glyph ? glyph->height : 9;
}

bool HitsIcon(const VexoLayer& layer, const char* key, QK_Point where) {
    QK_Rect rect;
    return layer.Metadata()->Get(key, &rect) && rect.Contains(where);
}

/// Whether the layers of the page, or of the panel, have selected keys.
bool AnyKeysSelected(GroupLayer* group) {
    if (!group)
        return false;
    const int last = VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL ? 1 : 0;
    for (int i = group->CountLayers() - 1; i >= last; --i)
        if (group->Layer(i)->CountSelectedLayerKeys() > 0)
            return true;
    return false;
}

}  // namespace

void TimelineWnd::PressRow(QK_Point where, unsigned modifiers) {
    const QK_Point scrolled(where.x, where.y + fRowScrollPos);
    VexoLayer* layer = PickLayer(scrolled);
    fPressedLayer = fDropLayer = LayerRef(layer);
    const int frame = PickFrame(where);
    const bool inKeyBand = LayerRect(layer).bottom - scrolled.y < KeyGlyphHeight() + kKeyBandSlack;
    const bool shift = modifiers & MODIFIER_SHIFT;
    if (!layer) {
        if (fDoc->HasCameraKey(frame) && inKeyBand)
            SelectKey(
                fDoc->IsCameraKeySelected(frame), shift, [this, frame](bool on) { fDoc->SelectCameraKey(frame, on); },
                frame);
        return;
    }
    if (PressRowIcons(layer, where, modifiers) || PressStartArrows(layer, scrolled)) {
        fPressedLayer.Forget();
        Redraw();
        return;
    }
    const int layerFrame = layer->DocToLayerFrame(frame);
    if (layer->HasLayerKey(layerFrame) && inKeyBand) {
        fPressedLayer.Forget();
        SelectKey(
            layer->IsLayerKeySelected(layerFrame), shift,
            [layer, layerFrame](bool on) { layer->SelectLayerKey(layerFrame, on); }, frame);
        return;
    }
    if (shift && AnyKeysSelected(ShownGroup())) {
        fPressedLayer.Forget();
        return;
    }
    fPressFrame = frame;
    SelectPressedLayer(layer, modifiers);
}

bool TimelineWnd::PressRowIcons(VexoLayer* layer, QK_Point where, unsigned modifiers) {
    // The rectangles are where the last drawing put the icons, in the coordinates of the rows.
    const QK_Point inRows = where - RowsRect().LeftTop();
    if (HitsIcon(*layer, "_visibilityRect", inRows)) {
        if ((modifiers & MODIFIER_OPTION) && layer->IsVisible())
            Solo(layer);
        else
            layer->SetVisible(!layer->IsVisible());
    } else if (HitsIcon(*layer, "_lockRect", inRows)) {
        layer->SetLocked(!layer->IsLocked());
    } else {
        return false;
    }
    // A saved flag changed: the document must be saved again, though there is no undo step for it.
    fDoc->SetDirty();
    return true;
}

void TimelineWnd::Solo(VexoLayer* layer) {
    VexoLayer* group = nullptr;
    if (DirectorOrCamera())
        group = PlixUtils::CurrentPage(fDoc);
    else if (VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL)
        group = PlixUtils::ParentPanel(layer);
    if (!group || !group->IsGroupType())
        return;
    const auto& children = static_cast<const GroupLayer&>(*group);
    const int last = VexoGlobals::PlixViewMode == PLIX_VIEW_PANEL ? 1 : 0;
    bool decided = false;
    bool visible = false;
    for (int i = children.CountLayers() - 1; i >= last; --i) {
        VexoLayer* other = children.Layer(i);
        if (other == layer)
            continue;
        if (!decided) {
            visible = !other->IsVisible();
            decided = true;
        }
        other->SetVisible(visible);
    }
}

bool TimelineWnd::PressStartArrows(VexoLayer* layer, QK_Point where) {
    const int start = SaturateToInt(-int64_t{layer->TotalTimingOffset()});
    int first = 0;
    int last = 0;
    VisibleFrameRange(&first, &last);
    const QK_Rect row = LayerRect(layer);
    const int arrowWidth =
        QK_App::gApp->ResourceImage("layer_left") ? QK_App::gApp->ResourceImage("layer_left")->width : 8;
    QK_Rect arrow;
    bool toLeft = true;
    if (start < first) {
        arrow = {row.left, row.top, arrowWidth + 16, row.bottom - kKeyGutter};
    } else if (start > last) {
        arrow = {row.right - 16 - arrowWidth, row.top, row.right, row.bottom - kKeyGutter};
        toLeft = false;
    } else {
        return false;
    }
    if (!arrow.Contains(where))
        return false;
    SetFrame(start, false);
    MakeFrameVisible(toLeft ? start : SaturateToInt(int64_t{start} + 256 / fFrameWidth), false);
    Redraw();
    SendToSelf(Msg::FrameChanged);
    return true;
}

void TimelineWnd::SelectKey(bool selected, bool shift, const std::function<void(bool)>& select, int frame) {
    if (shift) {
        selected = !selected;
        select(selected);
    } else {
        if (!selected)
            PlixUtils::DeselectAllKeys(fDoc);
        select(true);
        selected = true;
    }
    if (selected) {
        fMovingKeys = fKeyUndoPending = true;
        fKeyDragFrame = frame;
    }
    SendRefreshPanels();
}

void TimelineWnd::SelectPressedLayer(VexoLayer* layer, unsigned modifiers) {
    PlixUtils::DeselectAllKeys(fDoc);
    fPressLayerOffset = layer->TimingOffset();
    if (modifiers & MODIFIER_COMMAND) {
        fDoc->SetSelLayer(layer, true, true);
    } else if (modifiers & MODIFIER_SHIFT) {
        // A range: the selected layer, the pressed one and every row between them.
        VexoLayer* selected = fDoc->SelLayer();
        fDoc->ClearSecondarySelection();
        if (selected)
            selected->SetSecondarySelection(true);
        layer->SetSecondarySelection(true);
        const QK_Rect a = LayerRect(selected ? selected : layer);
        const QK_Rect b = LayerRect(layer);
        const int top = std::min(a.top, b.top);
        const int bottom = std::max(a.bottom, b.bottom);
        for (VexoLayer* row : Rows()) {
            if (!row)
                continue;
            const QK_Rect rect = LayerRect(row);
            if (rect != RowsRect() && rect.top >= top && rect.bottom <= bottom)
                row->SetSecondarySelection(true);
        }
    } else if (fDoc->CountSelectedLayers() > 1 && layer->SecondarySelection()) {
        fDoc->SetSelLayer(layer, true, false);
    } else {
        fDoc->SetSelLayer(layer, false, true);
    }
    fLayerPressed = fLayerUndoPending = true;
    SendRefreshPanels();
}

bool TimelineWnd::TimingLocked() const {
    if (!DirectorOrCamera() || !PlixUtils::IsPageInPresentationMode(PlixUtils::CurrentPage(fDoc)))
        return false;
    // In presentation mode the automatic camera times the page; only a sound, or a layer it ignores, may move.
    if (fDoc->CountSelectedLayers() != 1)
        return true;
    const VexoLayer* only = fDoc->GetSelectedLayer(0);
    return !only || !(only->LayerType() == LT_AUDIO || PlixUtils::IsImmuneToAutoCamera(only));
}

void TimelineWnd::DragRow(QK_Point where) {
    // A key may have undone the pressed layer away since: then nothing is dragged.
    VexoLayer* pressed = fPressedLayer.Find(fDoc);
    if (!pressed)
        return;
    const int frame = PickFrame(where);
    const QK_Point scrolled(where.x, where.y + fRowScrollPos);
    VexoLayer* drop = fDropLayer.Find(fDoc);
    if (fDoc->CountSelectedLayers() == 1) {
        drop = PickLayer(scrolled, &fDropAbove);
        if (!drop) {
            const int limit = KeyframeRect().top + fLabelBandHeight + 8 + (DirectorOrCamera() ? fLayerRowHeight : 0);
            fDropAbove = scrolled.y < limit;
            GroupLayer* page = DirectorOrCamera() ? ShownGroup() : nullptr;
            if (page && page->CountLayers() > 0)
                drop = page->Layer(fDropAbove ? page->CountLayers() - 1 : 0);
        }
    }
    if (std::abs(where.x - fDragStart.x) > kRestackReach * fFrameWidth)
        drop = pressed;
    fDropLayer = LayerRef(drop);
    int first = 0;
    int last = 0;
    VisibleFrameRange(&first, &last);
    if (frame > last)
        MakeFrameVisible(last + kDragScrollFrames, false);
    else if (frame < first)
        MakeFrameVisible(std::max(first - kDragScrollFrames, 0), false);
    const bool restack = drop && drop != pressed;
    if (frame == fPressFrame && !restack)
        return;
    if (std::exchange(fLayerUndoPending, false)) {
        fDoc->SetDirty();
        // The pressed layer's group, or a larger one when other selected layers lie outside it: every layer that
        // the drag retimes must come back with one undo.
        std::vector<VexoLayer*> moved{pressed};
        for (int i = 0, count = fDoc->CountSelectedLayers(); i < count; ++i)
            if (VexoLayer* layer = fDoc->GetSelectedLayer(i))
                moved.push_back(layer);
        UndoStep::Around(moved).Record(*fDoc);
    }
    bool restackPending = restack;
    if (restack && drop->Parent() == pressed->Parent() && pressed->Parent()) {
        const auto* parent = static_cast<const GroupLayer*>(pressed->Parent());
        const int from = parent->LayerID(pressed);
        const int to = parent->LayerID(drop);
        if ((to == from + 1 && !fDropAbove) || (to == from - 1 && fDropAbove))
            restackPending = false;
    }
    if (!TimingLocked()) {
        const int count = fDoc->CountSelectedLayers();
        for (int i = 0; i < count; ++i) {
            VexoLayer* layer = fDoc->GetSelectedLayer(i);
            // Only what may be changed is retimed: a locked page or panel holds its layers as well.
            if (!layer || layer->IsLocked() || CheckIfLocked(layer, false))
                continue;
            // An offset read from a file may lie at either end of the range: the drag stops there.
            const int retimed = SaturateToInt(int64_t{layer->TimingOffset()} + fPressFrame - frame);
            layer->SetTimingOffset(restackPending ? fPressLayerOffset : retimed);
        }
    }
    fPressFrame = frame;
    if (fRowScroll->IsEnabled()) {
        const QK_Rect keys = KeyframeRect();
        int step = 0;
        if (where.y < keys.top + fLayerRowHeight)
            step = -fLayerRowHeight;
        else if (where.y > keys.bottom - fLayerRowHeight)
            step = fLayerRowHeight;
        ScrollRowsBy(step);
    }
    UpdatePalette(false);
    Redraw();
    SendToWindow(Msg::RedrawViews);
}

void TimelineWnd::ReleaseRow(unsigned modifiers, bool doubleClick) {
    VexoLayer* pressed = fPressedLayer.Find(fDoc);
    VexoLayer* drop = fDropLayer.Find(fDoc);
    if (doubleClick && pressed) {
        SendToMainLayer(Msg::EditLayerSettings);
    } else if (pressed && drop && drop != pressed) {
        auto* parent = static_cast<GroupLayer*>(pressed->Parent());
        // A row of another group is no place in this one: the layer stays where it is.
        // The layer that moves is the one whose lock counts.
        if (parent && drop->Parent() == parent && !CheckIfLocked(pressed, true)) {
            std::unique_ptr<VexoLayer> owned = parent->RemoveLayer(pressed, false);
            parent->InsertLayer(std::move(owned), drop, fDropAbove, false);
            fDoc->FullDepthSortAllGroups(nullptr);
            // Those sorted by depth start from the new stacking order at frame 0, as a render of the story does.
            ReachFrameAgain(*fDoc);
            fDoc->SetDirty();
            SendToSelf(Msg::LayersChanged);
            SendToSelf(Msg::RefreshControls);
        }
    } else if (fLayerUndoPending) {
        if (pressed && !(modifiers & (MODIFIER_COMMAND | MODIFIER_SHIFT)))
            fDoc->SetSelLayer(pressed, false, true);
    } else {
        CheckIfLocked(fDoc->SelLayer(), true);
    }
    fLayerPressed = false;
    FinishDrag();
}
