#pragma once

class M_Bone;
class PhysicsWorld;
class VexoLayer;

/// The radius of the capsule around a bone of this strength, in layer units.
float CapsuleRadius(const M_Bone& bone, float strength, int bindingMode);

/// The same for the bone's rigid body. A bone gets a body only when it is at least kLeastBodyRadius.
float BodyRadius(const M_Bone& bone, int bindingMode);
constexpr float kLeastBodyRadius = 0.001f;

/// Gives a bone layer's bones, as they are posed now, their bodies and the joints between them. Bodies of one
/// `group` do not collide.
void BuildBoneBodies(VexoLayer& layer, PhysicsWorld& world, int docFrame, int group);
