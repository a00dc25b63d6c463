#pragma once

#include "base/math/qk_matrix.h"

class M_Skeleton;
class VexoDoc;
class VexoLayer;

/// Moves points of a layer as smooth binding to its controlling skeleton does. While one exists, the skeleton is
/// limited to the layer's subset of bones.
class BoneWarp {
public:
    /// Nothing moves for a null layer, or at frame 0 unless the user is trying the bones out.
    BoneWarp(VexoLayer* layer, const VexoDoc& doc, int docFrame);
    ~BoneWarp();
    BoneWarp(const BoneWarp&) = delete;
    BoneWarp& operator=(const BoneWarp&) = delete;

    /// False when every point stays where it is.
    bool Moves() const { return fSkeleton != nullptr; }
    QK_Vector2 operator()(QK_Vector2 point) const;
    /// The same for a point off the layer's plane, which keeps its height above the skeleton.
    QK_Vector3 InSpace(const QK_Vector3& point) const;

private:
    VexoLayer* const fLayer;
    M_Skeleton* fSkeleton = nullptr;
    QK_Matrix fToSkeleton;
    QK_Matrix fToLayer;
};
