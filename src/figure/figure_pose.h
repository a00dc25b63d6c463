#pragma once

#include "figure/zlk_geom.h"

class ZlkActor;

/// A rigid motion with a uniform scale: a 3 by 3 matrix and a shift.
struct FigurePose {
    float m[3][3] = {{1, 0, 0}, {0, 1, 0}, {0, 0, 1}};
    ZlkVertex shift{0, 0, 0};

    ZlkVertex Apply(const ZlkVertex& p) const;
    /// Without the shift.
    ZlkVertex Turn(const ZlkVertex& v) const;
    /// This one after `first`.
    FigurePose After(const FigurePose& first) const;

    /// How the actor's parameters move it at a scene frame, within its parent's space.
    static FigurePose OfActor(const ZlkActor& actor, float frame);
    /// The same with each parameter at its value without keys.
    static FigurePose AtRest(const ZlkActor& actor);
};
