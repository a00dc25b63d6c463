#pragma once

#include "base/math/qk_matrix.h"
#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"

class BoneLayer;
class M_Bone;
class M_Skeleton;
class VexoDoc;
class VexoLayer;
class XGraphics;

/// Draws a bone layer's bones in the edit view, for one redraw. The context is in the layer's space.
class BonePainter {
public:
    /// Unless `active`, everything has the inactive colour.
    BonePainter(BoneLayer& layer, VexoDoc& doc, XGraphics& g, bool active);

    void DrawBones(bool withLabels);
    /// The capsules of smooth binding or, with `bodies`, of the rigid bodies.
    void DrawRegions(bool bodies);

private:
    struct Look {
        rgb_color fColor;
        int fPenWidth = 1;
        bool fElbow = false;
    };

    const QK_Matrix& MatrixOf(const M_Bone& bone) const;
    bool IsLeftOut(const M_Bone& bone) const;
    bool IsEditedSmartBone(const M_Bone& bone) const;
    Look OwnLook(int id, const M_Bone& bone) const;
    void ShowBinding(int id, const M_Bone& bone, Look& look) const;

    void DrawDiamond(const M_Bone& bone, const Look& look);
    void DrawConstraints(const M_Bone& bone);
    void DrawElbow(const M_Bone& bone, rgb_color color);
    void DrawTargetRings(int id, const M_Bone& bone);
    void FillCapsule(const M_Bone& bone, float radius);

    BoneLayer& fLayer;
    const M_Skeleton& fSkeleton;
    XGraphics& fGraphics;
    const bool fActive;
    const bool fPosed;             ///< The bones show their current pose, not the one at rest.
    const VexoLayer* fBoundLayer;  ///< The selected layer, whose bones stand out; may be null.
    const bool fEditingSmartBone;  ///< The action being edited is a smart bone's.
    int fParentOfSelected;         ///< When one bone is selected.
};
