#pragma once

#include "base/math/qk_vector2.h"

class M_Curve;

/// A path curve that takes on the shape of a profile curve, repeated along it.
///
/// With no repetitions, or a profile whose ends share their x, it is the plain path.
class ProfilePath {
public:
    ProfilePath(M_Curve* path, M_Curve* profile, int repetitions);

    /// `position` is a fraction of the path's length.
    QK_Vector2 PointAt(float position) const { return PathPoint(position) + DisplacementAt(position); }
    QK_Vector2 PathPoint(float position) const;
    QK_Vector2 DisplacementAt(float position) const;
    /// An estimate for the whole of it, in drawing units.
    float Length() const;
    /// How far from the path the profile takes it at most, in drawing units; 0 for the plain path.
    float Reach() const;

private:
    M_Curve* fPath;
    M_Curve* fProfile = nullptr;  ///< Null for the plain path.
    float fRepetitions = 0;
    float fScale = 0;  ///< From the profile's units to the path's.
    QK_Vector2 fProfileStart;
    float fProfileSpan = 0;  ///< From its start to its end, in x.
};
