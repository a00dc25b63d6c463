#pragma once

#include <random>
#include <vector>

#include "raster3d/pb_bucket.h"

/// Coverage by the plain rules, in doubles: a vertex's y is cut to 1/32 of a line; an edge covers line n when
/// its upper end lies above n's centre and its lower end at or below it; pixel k is covered when its centre lies
/// between the line's leftmost and rightmost edge, both included. `margin` receives how near the nearest edge is.
struct ReferenceCoverage {
    bool covered = false;
    double margin = 1e9;
};

ReferenceCoverage Reference(const std::vector<CPB_Point3d>& poly, const CPB_Rect& clip, int px, int line);

/// A convex polygon of 3 to 8 corners inside a square of `size`, depths 0 to 1.
std::vector<CPB_Point3d> RandomConvex(std::mt19937& rng, float size);
