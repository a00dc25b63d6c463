// The link from a curve to the curve that is repeated along its stroke.

#include "engine/mesh/layer_directory.h"
#include "engine/mesh/m_mesh.h"

void M_Curve::SetProfileCurve(VexoLayer* layer, M_Curve* curve, const LayerDirectory* layers) {
    fProfileLayer = layer;
    fProfileCurve = curve;
    fProfileLayerID = -1;
    fProfileCurveID = -1;
    fProfileLayerUUID = "";
    if (!layer) {
        fProfileCurveID = fMesh ? fMesh->IsCurveValid(curve) : -1;
    } else if (const M_Mesh* mesh = layers ? layers->MeshOf(layer) : nullptr) {
        fProfileLayerID = layers->LayerAbsoluteID(layer);
        fProfileLayerUUID = layers->UUIDOf(layer);
        fProfileCurveID = mesh->IsCurveValid(curve);
    }
}

bool M_Curve::HasProfileInOwnMesh() const {
    return fProfileCurveID >= 0 && !fProfileLayer && fProfileLayerID < 0 && fProfileLayerUUID.IsEmpty();
}

M_Mesh* M_Curve::ResolveProfileMesh(const LayerDirectory& layers) {
    if (HasProfileInOwnMesh())
        return fMesh;
    // The UUID finds the layer again after undo has made it anew, and tells it from one that took its memory.
    const bool named = fProfileLayer || !fProfileLayerUUID.IsEmpty();
    VexoLayer* layer =
        named ? layers.LinkedLayer(fProfileLayer, fProfileLayerUUID) : layers.LayerByAbsoluteID(fProfileLayerID);
    // The address of a layer that has gone stays, so that saving drops the link.
    if (!layer)
        return nullptr;
    // The curve's address is of the layer that was, so in another layer's mesh only the ID still says which it is.
    if (layer != fProfileLayer)
        fProfileCurve = nullptr;
    fProfileLayer = layer;
    fProfileLayerUUID = layers.UUIDOf(layer);
    return layers.MeshOf(layer);
}

M_Curve* M_Curve::GetProfileCurve(const LayerDirectory* layers) {
    if (fProfileCurveID < 0 || !layers || layers->IsUndoingOrRedoing())
        return nullptr;
    const M_Mesh* mesh = ResolveProfileMesh(*layers);
    if (!mesh)
        return nullptr;

    const bool idIsValid = fProfileCurveID < mesh->GetNumCurves();
    if (!idIsValid || mesh->GetCurve(fProfileCurveID) != fProfileCurve) {
        // The curve has moved in its list, or has been replaced by undo, or was never looked up.
        if (const int movedTo = mesh->IsCurveValid(fProfileCurve); movedTo >= 0)
            fProfileCurveID = movedTo;
        else if (idIsValid)
            fProfileCurve = mesh->GetCurve(fProfileCurveID);
        else
            return nullptr;
    }
    return fProfileCurve->fClosed ? nullptr : fProfileCurve;
}

void M_Curve::UpdateProfileCurve(VexoLayer* group, const LayerDirectory& layers) {
    if (fProfileCurveID < 0 || fProfileLayerUUID.IsEmpty())
        return;
    VexoLayer* layer = layers.LayerByUUID(fProfileLayerUUID.Buffer(), group);
    const M_Mesh* mesh = layer ? layers.MeshOf(layer) : nullptr;
    if (mesh && fProfileCurveID < mesh->GetNumCurves())
        SetProfileCurve(layer, mesh->GetCurve(fProfileCurveID), &layers);
}
