/*
 * Decides by direct geometry whether a polygon covers one pixel, and makes regular and wild
 * polygons to try. ReferenceAt intersects the line's centre with each edge and keeps the outermost
 * crossings, which is enough only because the polygon is convex.
 */
#include "tests/raster3d/support/reference_coverage.h"

#include <algorithm>
#include <cmath>
#include <limits>

ReferenceCoverage ReferenceAt(const std::vector<CPB_Point3d>& poly, const CPB_Rect& clip, int px, int line,
                              bool leftInclusive) {
    ReferenceCoverage result;
    if (line < clip.top || line >= clip.bottom || px < clip.left || px >= clip.right)
        return result;
    bool allLeft = true, allRight = true;
    for (const CPB_Point3d& v : poly) {
        allLeft = allLeft && v.x < clip.left;
        allRight = allRight && v.x > clip.right;
    }
    if (allLeft || allRight)
        return result;
    const double centreUnits = 32.0 * line + 16;
    double xl = 1e300, xr = -1e300;
    for (size_t i = 0; i < poly.size(); ++i) {
        const CPB_Point3d& p = poly[(i + poly.size() - 1) % poly.size()];
        const CPB_Point3d& v = poly[i];
        // Truncation goes towards zero: 2.53 becomes 80 units, and -0.01 becomes 0.
        const double pY = std::trunc(double(p.y) * 32), vY = std::trunc(double(v.y) * 32);
        // A flat edge crosses no centre, and its slope below would divide by zero.
        if (pY == vY)
            continue;
        const CPB_Point3d& up = pY < vY ? p : v;
        const double upY = std::min(pY, vY), lowY = std::max(pY, vY);
        // Comparisons with NaN are false, so an edge with a NaN y is skipped here as well.
        if (!(upY < centreUnits && centreUnits <= lowY))
            continue;
        const double x = up.x + (double(v.x) - p.x) / (vY - pY) * (centreUnits - upY);
        xl = std::min(xl, x);
        xr = std::max(xr, x);
    }
    const double c = px + 0.5;
    // When no edge crossed the line, xl is still 1e300 and the pixel is uncovered.
    result.covered = (leftInclusive ? xl <= c : xl < c) && c <= xr;
    result.margin = std::min(std::abs(c - xl), std::abs(c - xr));
    return result;
}

std::vector<CPB_Point3d> RandomConvex(std::mt19937& rng, float size) {
    std::uniform_real_distribution<float> unit(0, 1);
    const int n = 3 + int(unit(rng) * 6);
    std::vector<float> angles(n);
    for (float& a : angles)
        a = unit(rng) * 6.2831853f;
    // Corners taken in order of angle around one circle make a convex polygon; unsorted, the edges
    // could cross.
    std::sort(angles.begin(), angles.end());
    const float cx = unit(rng) * size, cy = unit(rng) * size, r = 1 + unit(rng) * size * 0.6f;
    std::vector<CPB_Point3d> poly;
    for (float a : angles)
        poly.push_back({cx + r * std::cos(a), cy + r * std::sin(a), unit(rng)});
    return poly;
}

std::vector<unsigned> Identity(size_t n) {
    std::vector<unsigned> indices(n);
    for (size_t i = 0; i < n; ++i)
        indices[i] = unsigned(i);
    return indices;
}

float WildValue(std::mt19937& rng) {
    const float inf = std::numeric_limits<float>::infinity(), nan = std::numeric_limits<float>::quiet_NaN();
    static const float values[] = {1e30f, -1e30f, inf, -inf, nan, 3e9f, -3e9f, 67108864.0f, 16.5f, -0.25f, 31.99f};
    return values[std::uniform_int_distribution<size_t>(0, std::size(values) - 1)(rng)];
}

void MakeWild(std::vector<CPB_Point3d>& poly, std::mt19937& rng) {
    // Each coordinate is drawn for separately, so one vertex may get several wild values, or none.
    for (CPB_Point3d& v : poly) {
        if (rng() % 3 == 0)
            v.x = WildValue(rng);
        if (rng() % 3 == 0)
            v.y = WildValue(rng);
        if (rng() % 4 == 0)
            v.z = WildValue(rng);
    }
}
