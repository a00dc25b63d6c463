#include "engine/layer/patch/patch_layer.h"

#include "base/io/qk_io_stream.h"
#include "base/text/app_strings.h"
#include "engine/document/vexo_doc.h"
#include "engine/io/file_version.h"
#include "engine/io/keyword_table.h"
#include "engine/io/vexo_doc_writer.h"
#include "engine/layer/group/coverage_mask.h"
#include "engine/layer/group/group_layer.h"

constexpr int kVersionSiblingTargets = 30;

PatchLayer::PatchLayer() = default;
PatchLayer::~PatchLayer() = default;

const char* PatchLayer::Name() const {
    const VexoLayer* target = TargetLayer();
    if (!target)
        return fShownName = AppString("/Layers/PatchLayer/UnlinkedPatch=(Unlinked Patch)");
    // A file can make two patches each other's target.
    fShownName = target->LayerType() == LT_PATCH ? target->VexoLayer::Name() : target->Name();
    return fShownName += AppString("/Layers/PatchLayer/Patch=-Patch");
}

VexoLayer* PatchLayer::TargetLayer() const {
    UpdateTargetLayer();
    // While undo replaces layers the link is not brought up to date, and may lead to another layer.
    return !fDoc || (fTarget && fDoc->LinkedLayer(fTarget, fTargetUUID) == fTarget) ? fTarget : nullptr;
}

void PatchLayer::SetTargetLayer(VexoLayer* layer) {
    if (layer && layer->LayerType() != LT_VECTOR)
        return;
    fTarget = layer;
    fLastParent = fParent;
    fTargetID = -1;
    fTargetUUID = layer ? layer->UUID() : "";
    UpdateTargetLayer();
}

void PatchLayer::UpdateTargetLayer() const {
    if (!fDoc || fDoc->IsUndoingOrRedoing())
        return;
    // An index names the target among the patch's siblings, so after a move only the UUID still counts.
    const bool moved = fLastParent && fLastParent != fParent;
    VexoLayer* linked = moved ? nullptr : fDoc->LinkedLayer(fTarget, fTargetUUID);
    fTarget = linked ? linked : StoredTarget();
    if (fTarget == this)
        fTarget = nullptr;
    else if (fTarget)
        fTargetUUID = fTarget->UUID();  // Undo puts back a copy, and another layer may be given this one's memory.
    fLastParent = fParent;
}

VexoLayer* PatchLayer::StoredTarget() const {
    if (!fTargetUUID.IsEmpty())
        return fDoc->LayerByUUID(fTargetUUID, true);
    if (fTargetID < 0)
        return nullptr;
    if (fLegacyTargetID)
        return fDoc->LayerByAbsoluteID(fTargetID);
    const LayerSpan siblings = fParent ? fParent->Children() : fDoc->Layers();
    return fTargetID < std::ssize(siblings) ? siblings[fTargetID].get() : nullptr;
}

/// Brings what a file says of the target up to date.
void PatchLayer::StoreTarget() {
    fName = Name();
    const VexoLayer* target = TargetLayer();
    if (!target && !fTargetUUID.IsEmpty())
        fTargetID = -1;  // The target was deleted, and its index has passed to another layer.
    if (!target || !fDoc)
        return;
    fTargetID = fParent ? AsGroup(fParent)->LayerID(target) : fDoc->LayerID(target);
    fTargetUUID = target->UUID();
    fLegacyTargetID = false;
}

void PatchLayer::RelinkLayerReferences(GroupLayer* group) {
    if (fDoc && !fTargetUUID.IsEmpty()) {
        VexoLayer* inGroup = group ? group->LayerByUUID(fTargetUUID, true) : nullptr;
        fTarget = inGroup ? inGroup : fDoc->LayerByUUID(fTargetUUID, true);
        fTargetUUID = "";
        fTargetID = -1;
    }
    if (!group)
        UpdateTargetLayer();  // While an index still means what it did.
    VexoLayer::RelinkLayerReferences(group);
}

void PatchLayer::SetCurFrame(int docFrame) {
    VexoLayer::SetCurFrame(docFrame);
    RunLayerScript();
}

QK_BBox PatchLayer::Bounds(int) {
    QK_BBox bounds;
    bounds.AccumulatePoint(QK_Vector3(-kRadius, -kRadius, 0));
    bounds.AccumulatePoint(QK_Vector3(kRadius, kRadius, 0));
    return bounds;
}

void PatchLayer::AddKeywords(KeywordTable& table) {
    VexoLayer::AddKeywords(table);
    table.Heading("### patch layer values");
    table.Add("target_layer_uuid", fTargetUUID).Since(gVersion10File + 1);
    table.Add("target_layer", fTargetID).Until(gVersion10File);
}

bool PatchLayer::Load(QK_IoStream* stream) {
    fTarget = nullptr;
    fTargetUUID = "";
    fLegacyTargetID = stream->Version() < kVersionSiblingTargets;
    return VexoLayer::Load(stream);
}

void PatchLayer::Save(QK_IoStream* stream) {
    StoreTarget();
    VexoLayer::Save(stream);
}

void PatchLayer::Save(VexoDocWriter& writer) {
    StoreTarget();
    KeywordTable table;
    table.Add("target_layer_uuid", fTargetUUID);
    table.Add("target_layer", fTargetID);
    writer.StartTypedObject("PatchLayer");
    SaveGenerics(writer);
    table.WriteMembers(writer);
    writer.EndObject();
}
