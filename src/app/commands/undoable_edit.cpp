/*
 * Does the bookkeeping around a change to a document. An UndoableEdit records its UndoStep and
 * sets the dirty flag when it is made, and its destructor hands the refresh flags to
 * RefreshAfterEdit, which turns them into messages. Code that makes no such edit can call
 * RefreshAfterEdit by itself.
 */
#include "app/commands/undoable_edit.h"

#include <algorithm>

#include "app/app_host.h"
#include "app/commands/lock_check.h"
#include "app/messages.h"
#include "base/message/qk_notification_center.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/group/group_layer.h"
#include "engine/render/frame_history.h"

namespace {

// The search starts at the parent, so a layer is not inside itself.
bool IsInside(const VexoLayer* layer, const VexoLayer* group) {
    for (const VexoLayer* parent = layer->Parent(); parent; parent = parent->Parent()) {
        if (parent == group)
            return true;
    }
    return false;
}

}  // namespace

void RefreshAfterEdit(VexoDoc* doc, unsigned flags) {
    constexpr struct {
        unsigned fFlag;
        int fCode;
    } kMessages[] = {
        {kRefreshSelection, Msg::LayersChanged},
        {kRefreshViews, Msg::RedrawViews},
        {kRefreshPanels, Msg::RefreshPanels},
        {kRefreshControls, Msg::RefreshControls},
    };

    // Comes before the messages, so that views and panels told to redraw find the frame already
    // worked out.
    if (doc && (flags & kRefreshFrame))
        ReachFrameAgain(*doc);
    for (const auto& [flag, code] : kMessages) {
        if (flags & flag)
            AppHost::Current().Send(code);
    }
    if (flags & kAnnounceLayers)
        QK_NotificationCenter::SharedCenter()->PostNotification(NOTIFY_DOCUMENT_CHANGED);
}

void ReevaluateFromStart(VexoDoc& doc) {
    // Orders sorted by depth would be sorted at frame 0 from those of the current frame, and leap back: they go there
    // again as a render of the story does.
    if (WhatFramesCarry(doc) == FrameCarry::DrawingOrders)
        return ReachFrameAgain(doc);
    const int frame = doc.CurFrame();
    doc.SetCurFrame(0);
    doc.SetCurFrame(frame);
}

// Climbs from the first layer's parent until all layers are inside. With one layer in panel A and
// one in panel B of the same page, A fails and the page is taken. If no group holds them all, or
// the list is empty, the result is null and the step covers the whole document.
UndoStep UndoStep::Around(const std::vector<VexoLayer*>& layers) {
    VexoLayer* group = layers.empty() ? nullptr : layers.front()->Parent();
    const auto isInGroup = [&group](const VexoLayer* layer) { return IsInside(layer, group); };
    while (group && !std::ranges::all_of(layers, isInGroup))
        group = group->Parent();
    return Of(group);
}

void UndoStep::Record(VexoDoc& doc) const {
    if (fKind == Kind::Selection)
        doc.PrepMultiUndo(fShallow);
    else
        doc.PrepUndo(fLayer, fShallow);
}

// A failed check passes a null document on, which makes the edit false and keeps both the other
// constructor and the destructor from doing anything.
UndoableEdit::UndoableEdit(VexoDoc* doc, VexoLayer* guarded, const UndoStep& step, unsigned refresh)
    : UndoableEdit(doc && guarded && !CheckIfLocked(guarded, true) ? doc : nullptr, step, refresh) {}

UndoableEdit::UndoableEdit(VexoDoc* doc, const UndoStep& step, unsigned refresh) : fDoc(doc), fRefresh(refresh) {
    if (!fDoc)
        return;
    // Must happen before the caller changes anything, as the step holds the state to return to.
    step.Record(*fDoc);
    fDoc->SetDirty();
}

UndoableEdit::~UndoableEdit() {
    if (fDoc)
        RefreshAfterEdit(fDoc, fRefresh);
}
