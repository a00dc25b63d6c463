#pragma once

// Bones that swing on a spring behind the motion of what carries them.

class M_Bone;
class M_Skeleton;
class QK_Matrix;

bool HasDynamicBones(const M_Skeleton& skeleton);

/// Brings the spring to rest at the bone's present angle.
void RestartDynamics(M_Bone& bone);

/// Advances every dynamic bone by one frame, or with `restart` only notes where it is. True when there were any.
bool StepDynamics(M_Skeleton& skeleton, const QK_Matrix& toDocument, float seconds, bool restart);
