#pragma once

class M_Bone;
class PhysicsWorld;
class VexoLayer;

/// The radius of the capsule around a bone of this strength, in layer units.
float CapsuleRadius(const M_Bone& bone, float strength, int bindingMode);

/// The same for the bone's rigid body.
float BodyRadius(const M_Bone& bone, int bindingMode);

/// Gives a bone layer's bones, as they are posed now, their bodies and the joints between them. Bodies of one
/// `group` do not collide.
void BuildBoneBodies(VexoLayer& layer, PhysicsWorld& world, int docFrame, int group);
