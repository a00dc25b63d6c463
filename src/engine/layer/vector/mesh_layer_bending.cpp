/*
 * Bends the layer's points along a curve of the layer it follows. PrepareToBendWithCurve checks
 * that curve and builds fBend from the mesh and both layers' transforms at the current frame.
 * BendWithCurve and BendPointWithCurve then map positions through fBend, so it has to be built
 * before a single point is bent.
 */
#include "engine/document/vexo_doc.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/vexo_globals.h"

M_Curve* MeshLayer::CurveToBendWith() {
    if (!fFollowBending || !fDoc)
        return nullptr;
    // During undo the link is not brought up to date, so both ends of it are checked.
    M_Curve* curve = GetFollowingCurve();
    // The comma runs GetFollowingLayer() first and drops its result; the layer used is what
    // CheckedFollowLayer() returns.
    const VexoLayer* followed = curve ? (GetFollowingLayer(), CheckedFollowLayer()) : nullptr;
    const M_Mesh* mesh = followed ? followed->VectorMesh() : nullptr;
    return mesh && mesh->IsCurveValid(curve) >= 0 ? curve : nullptr;
}

bool MeshLayer::PrepareToBendWithCurve() {
    M_Curve* curve = CurveToBendWith();
    if (!curve)
        return false;

    const int frame = fDoc->CurFrame();
    VexoLayer* followed = GetFollowingLayer();
    QK_Matrix curveToParent;
    if (followed->Parent() == fParent)
        followed->GetLayerTransform(frame, &curveToParent, nullptr);
    else
        followed->GetFullTransform(frame, &curveToParent, nullptr);
    QK_Matrix toParent;
    GetLayerTransform(frame, &toParent, nullptr);
    fBend = CurveBend(fMesh, toParent, *curve, curveToParent);
    return true;
}

// In FBXPreviewMode the bend is still built and reported, but the points keep their places.
bool MeshLayer::BendWithCurve() {
    fBendingWithCurve = PrepareToBendWithCurve();
    if (fBendingWithCurve && !VexoGlobals::FBXPreviewMode) {
        M_Curve& curve = *CurveToBendWith();
        for (const auto& point : fMesh.Points())
            point->fPos = fBend.Bent(point->fPos, curve, fFollowing.value);
    }
    return fBendingWithCurve;
}

QK_Vector2 MeshLayer::BendPointWithCurve(const QK_Vector2& point) {
    M_Curve* curve = CurveToBendWith();
    return curve ? fBend.Bent(point, *curve, fFollowing.value) : point;
}
