/*
 * Maintains a layer's links to things it depends on: a curve on another layer that it follows, its
 * parent bone, and the subset of bones that bend it. The followed layer is held as a pointer
 * backed by a UUID, and the getters resolve the link again before answering, so they can change
 * the stored state. The bone subset is a list closed by kEndOfBoneSubset, and edits to it are
 * copied to the metadata, from which it can be loaded again.
 */
#include <algorithm>

#include "base/text/qk_string_list.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_curve.h"
#include "engine/mesh/m_mesh.h"
#include "engine/skeleton/skeleton.h"

namespace {

constexpr const char* kSubsetKey = "FlexiBoneSubset";
constexpr const char* kElbowKey = "FlexiBoneElbow";

}  // namespace

// Refuses a missing layer, this layer itself, one that directly follows this one, and a child of
// this one. Asking for the other's followed layer also refreshes that layer's link.
bool VexoLayer::CanFollow(VexoLayer* layer) {
    return layer && layer != this && layer->GetFollowingLayer() != this && !IsMyChild(layer);
}

void VexoLayer::SetFollowingCurve(VexoLayer* layer, M_Curve* curve, float position, bool bending) {
    if (layer && !CanFollow(layer))
        return;
    // On an open curve 1.4 becomes 1; a closed curve keeps 1.4.
    if (curve && !curve->fClosed)
        position = std::clamp(position, 0.0f, 1.0f);

    // Keys of the old target mean nothing on a new one, so they are wiped. Setting the same layer
    // and curve again keeps the keys and ignores `position`; only the bending flag can change.
    if (!layer || layer != fFollowLayer || curve != fFollowCurve) {
        fFollowing.Clear(TotalTimingOffset());
        fFollowing.SetValue(0, position);
        fFollowing.SetValue(fCurFrame, position);
        if (fCurFrame != 0)
            fFollowing.DeleteKey(0);
        fFollowing.SetCurFrame(fCurFrame);
    }
    fFollowLayer = layer;
    fFollowCurve = curve;
    fFollowLayerID = -1;
    fFollowLayerUUID = layer ? layer->UUID() : "";
    // IsCurveValid yields the curve's index, which UpdateFollowingCurve later uses to fetch the
    // curve again.
    fFollowCurveID = layer && layer->VectorMesh() ? layer->VectorMesh()->IsCurveValid(curve) : -1;
    fFollowBending = bending;
}

VexoLayer* VexoLayer::GetFollowingLayer() {
    UpdateFollowingCurve();
    return fFollowLayer;
}

M_Curve* VexoLayer::GetFollowingCurve() {
    UpdateFollowingCurve();
    return fFollowCurve;
}

void VexoLayer::UpdateFollowingCurve() {
    if (!fDoc || fDoc->IsUndoingOrRedoing())
        return;
    const bool wasLinked = fFollowLayer;
    // The pointer and UUID come first. The saved ID is a fallback for a link that has neither.
    fFollowLayer = fDoc->LinkedLayer(fFollowLayer, fFollowLayerUUID);
    if (wasLinked && !fFollowLayer)
        fFollowLayerID = -1;  // That of the last save belongs to another layer by now.
    else if (!fFollowLayer && fFollowLayerUUID.IsEmpty() && fFollowLayerID >= 0)
        fFollowLayer = fDoc->LayerByAbsoluteID(fFollowLayerID);
    // An ID holds only until the tree changes. The UUID also finds the layer after undo has made it anew.
    if (fFollowLayer) {
        fFollowLayerID = -1;
        fFollowLayerUUID = fFollowLayer->UUID();
    }

    const M_Mesh* mesh = fFollowLayer && fFollowCurveID >= 0 ? fFollowLayer->VectorMesh() : nullptr;
    // Following itself, or a curve index past the end (3 in a mesh of 3 curves), drops the whole
    // link and its keys. With no curve index or no mesh the layer stays linked and the curve is
    // null.
    if (fFollowLayer == this || (mesh && fFollowCurveID >= mesh->GetNumCurves()))
        DropFollowLink();
    else
        fFollowCurve = mesh ? mesh->GetCurve(fFollowCurveID) : nullptr;
}

// Unlike GetFollowingLayer, this repairs nothing: it returns the stored pointer only if the
// document still resolves the link to that same layer.
VexoLayer* VexoLayer::CheckedFollowLayer() const {
    return fFollowLayer && fDoc && fDoc->LinkedLayer(fFollowLayer, fFollowLayerUUID) == fFollowLayer ? fFollowLayer
                                                                                                     : nullptr;
}

void VexoLayer::DropFollowLink() {
    fFollowLayer = nullptr;
    fFollowCurve = nullptr;
    fFollowLayerID = -1;
    fFollowLayerUUID = "";
    fFollowCurveID = -1;
    fFollowing.Clear(0);
}

void VexoLayer::DeleteParentBone(int deletedID) {
    M_Skeleton* skeleton = ControllingSkeleton();
    if (!skeleton)
        return;
    if (fParentBone >= 0)
        fParentBone = skeleton->RemapBoneOnDelete(deletedID, fParentBone);
    if (!IsFlexiBoneSubsetInEffect())
        return;
    // The deleted bone must leave the list before the remaining IDs are remapped, as its ID no
    // longer names it afterwards.
    RemoveFromFlexiBoneSubset(deletedID);
    for (int& id : fFlexiBoneSubset) {
        if (id != kEndOfBoneSubset)
            id = skeleton->RemapBoneOnDelete(deletedID, id);
    }
    // The removal above saved the IDs from before the remap, or nothing if the bone wasn't in the
    // subset.
    SaveFlexiBoneSubsetAsMetadata();
}

bool VexoLayer::IsBoneInFlexiBoneSubset(int id) const {
    return id != kEndOfBoneSubset && std::ranges::count(fFlexiBoneSubset, id) > 0;
}

void VexoLayer::AddToFlexiBoneSubset(int id) {
    if (id < 0 || IsBoneInFlexiBoneSubset(id))
        return;
    // New IDs go in before the end marker, which must stay last: 2, 5, end becomes 2, 5, 7, end.
    fFlexiBoneSubset.insert(fFlexiBoneSubset.end() - 1, id);
    SaveFlexiBoneSubsetAsMetadata();
}

void VexoLayer::RemoveFromFlexiBoneSubset(int id) {
    if (!IsBoneInFlexiBoneSubset(id))
        return;
    std::erase(fFlexiBoneSubset, id);
    fFlexiBoneSubsetElbow = false;
    SaveFlexiBoneSubsetAsMetadata();
}

void VexoLayer::ClearFlexiBoneSubset() {
    fFlexiBoneSubset = {kEndOfBoneSubset};
    fFlexiBoneSubsetElbow = false;
    SaveFlexiBoneSubsetAsMetadata();
}

void VexoLayer::SaveFlexiBoneSubsetAsMetadata() {
    QK_String text;
    // Stops short of the end marker, so 2, 5, end is saved as "2|5". Adding to i rather than
    // subtracting from the size avoids unsigned wraparound on an empty list.
    for (size_t i = 0; i + 1 < fFlexiBoneSubset.size(); ++i) {
        text += i > 0 ? "|" : "";
        text += fFlexiBoneSubset[i];
    }
    fMetadata.Set(kSubsetKey, text.Buffer());
    fMetadata.Set(kElbowKey, fFlexiBoneSubsetElbow);
}

void VexoLayer::LoadFlexiBoneSubsetFromMetadata() {
    fFlexiBoneSubset.clear();
    for (const QK_String& piece : QK_String(fMetadata.GetString(kSubsetKey)).Split("|")) {
        // An empty piece ends the reading, which covers an empty subset; "2||5" would give just 2.
        // Negative and repeated IDs are skipped.
        if (piece.IsEmpty())
            break;
        if (const int id = piece.AsInt(); id >= 0 && !IsBoneInFlexiBoneSubset(id))
            fFlexiBoneSubset.push_back(id);
    }
    fFlexiBoneSubset.push_back(kEndOfBoneSubset);
    fFlexiBoneSubsetElbow = fMetadata.GetBool(kElbowKey);
}

void VexoLayer::EnableFlexiBoneSubset() {
    // Only a bare pointer is passed, without a length, so the end marker is what tells where the
    // list stops.
    if (M_Skeleton* skeleton = IsFlexiBoneSubsetInEffect() ? ControllingSkeleton() : nullptr)
        skeleton->EnableFlexiBoneSet(fFlexiBoneSubset.data(), fFlexiBoneSubsetElbow);
}

void VexoLayer::DisableFlexiBoneSubset() {
    if (M_Skeleton* skeleton = ControllingSkeleton())
        skeleton->EnableFlexiBoneSet(nullptr, false);
}

bool VexoLayer::IsElbowBindInEffect() const {
    const M_Skeleton* skeleton = ControllingSkeleton();
    return skeleton && skeleton->IsElbowBindInEffect();
}
