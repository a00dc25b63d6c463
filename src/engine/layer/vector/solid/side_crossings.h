#pragma once

#include <cstdint>
#include <vector>

#include "base/math/qk_vector2.h"

/// Where one side of a closed outline crosses another side of it, for the wall on each to be split there.
struct SideCrossing {
    uint32_t
        fSide;     ///< From point fSide of the contours' points counted one after another, to the next of its contour.
    float fShare;  ///< Of the way along the side; 0 only where both sides start at that place.
    uint32_t fCrossing;  ///< The same for the two sides that cross at one place.
    QK_Vector2 fPosition;
};

/// The places where sides of the closed contours cross, once each for both sides, in the order of side and share.
/// Two points of the outline at one place count too, with share 0 on the sides that start there, and so does a point
/// through which the outline passes from one side of another side to the other, and a crossing that lies, in floats,
/// at a point of one of the two sides: there the side that starts at the point has share 0. So does a point where the
/// outline touches another side and turns back, but for a point of more than one pass, a side along which a run of
/// the outline lies, and a spike. Sides that meet end to end or run along one another do not cross.
/// `pairs`, if given, is set to the number of pairs of sides compared.
std::vector<SideCrossing> FindSideCrossings(const std::vector<std::vector<QK_Vector2>>& contours,
                                            uint64_t* pairs = nullptr);
