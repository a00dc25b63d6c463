#pragma once

#include <vector>

#include "engine/anim/anim_vec2.h"

class M_Point;
class MeshLayer;
class VexoLayer;

/// A picture of vector art drawn apart from its bone layer would show the art at rest, as nothing then poses it. For
/// its lifetime this holds the art as the bones pose it at a frame, frame 0 too: each point stands where they put it,
/// and follows no bone. The bones are taken as they stand, at the document's present frame.
class [[nodiscard]] HeldBonePose {
public:
    HeldBonePose(VexoLayer& layer, int docFrame);
    ~HeldBonePose();
    HeldBonePose(const HeldBonePose&) = delete;
    HeldBonePose& operator=(const HeldBonePose&) = delete;

private:
    struct SavedPoint {
        M_Point* fPoint;
        AnimVec2 fAnimPos;
        int fParent;
    };

    MeshLayer* fLayer = nullptr;
    int fShownFrame = 0;
    std::vector<SavedPoint> fSaved;
};
