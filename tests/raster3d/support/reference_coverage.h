#pragma once

#include <random>
#include <vector>

#include "raster3d/pb_bucket.h"

/// Coverage of a convex polygon by the plain rules, in doubles: a vertex's y is cut to 1/32 of a line; an edge
/// covers line n when its upper end lies above n's centre and its lower end at or below it; a pixel is covered when
/// its centre lies between the line's leftmost and rightmost edge, the right one included and the left one too
/// when `leftInclusive`. Nothing is covered when every vertex lies left or every vertex right of the clip.
struct ReferenceCoverage {
    bool covered = false;
    double margin = 1e9;  ///< how near the nearer edge passes the pixel's centre
};

ReferenceCoverage ReferenceAt(const std::vector<CPB_Point3d>& poly, const CPB_Rect& clip, int px, int line,
                              bool leftInclusive);

/// A convex polygon of 3 to 8 corners somewhere in a square of the given side, depths 0..1.
std::vector<CPB_Point3d> RandomConvex(std::mt19937& rng, float size);

/// 0, 1, ... n - 1.
std::vector<unsigned> Identity(size_t n);

/// One of a few values no vertex should hold (huge, infinite, NaN, past 2^31, or just off a line), for the guard
/// tests.
float WildValue(std::mt19937& rng);
/// Makes about a third of the polygon's x and y and a quarter of its depths wild.
void MakeWild(std::vector<CPB_Point3d>& poly, std::mt19937& rng);
