#pragma once

#include <vector>

#include "base/math/qk_vector2.h"

class VexoDoc;
class VexoLayer;

/// The two-bone arm of the small rigged story, in the first panel of `doc`'s current page: the bone layer "Rig", with
/// the bones "Upper" and "Lower" from (-0.5, 0.1), and the layer "Arm" inside it, its points bound to the two bones.
/// The lower bone bends by frame 20 of the page, and the upper one is shifted by `offset`, which no frame keys.
/// Returns the bone layer.
VexoLayer* AddRiggedArm(VexoDoc& doc, QK_Vector2 offset = {});

/// A group "World" in `doc` that simulates from `firstFrame`, holding two bone layers "Rig" pivoting on their origins,
/// each of `bonesEach` bones 0.4 long without torque, from (-0.4, 0.5) and from (0.3, 0.5), each next bone 0.3 lower,
/// their angles keyed to 0.5 at frame 12. Returns the bone layers.
std::vector<VexoLayer*> AddRigsInAPhysicsWorld(VexoDoc& doc, int firstFrame, int bonesEach);
