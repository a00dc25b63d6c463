#pragma once

// Inverse kinematics that holds from frame to frame. Both are true when they have solved for any bone.

class M_Skeleton;
class QK_String;

/// Keeps each locked bone at its place and angle. Where a lock starts and ends, the pose may be keyed.
bool HoldLockedBones(M_Skeleton& skeleton, int layerFrame);

/// Turns each chain with a target toward it, but for those that hang on the smart bone whose action is being edited.
bool ReachForTargets(M_Skeleton& skeleton, int layerFrame, const QK_String& editedAction);
