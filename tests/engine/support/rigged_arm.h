#pragma once

#include "base/math/qk_vector2.h"

class VexoDoc;
class VexoLayer;

/// The two-bone arm of the small rigged story, in the first panel of `doc`'s current page: the bone layer "Rig", with
/// the bones "Upper" and "Lower" from (-0.5, 0.1), and the layer "Arm" inside it, its points bound to the two bones.
/// The lower bone bends by frame 20 of the page, and the upper one is shifted by `offset`, which no frame keys.
/// Returns the bone layer.
VexoLayer* AddRiggedArm(VexoDoc& doc, QK_Vector2 offset = {});
