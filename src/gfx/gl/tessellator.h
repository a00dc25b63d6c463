#pragma once

#include <array>
#include <deque>
#include <vector>

#include "gfx/gl/outline_contours.h"

class GLUtesselator;

/// Fills any outline by the even-odd rule, as triangles sent to the current OpenGL context.
class Tessellator {
public:
    Tessellator();
    ~Tessellator();
    Tessellator(const Tessellator&) = delete;
    Tessellator& operator=(const Tessellator&) = delete;

    void Fill(const std::vector<OutlineContours::Contour>& contours);

private:
    static void Combine(const double position[3], void* neighbours[4], const float weights[4], void** vertex,
                        Tessellator* self);
    double* Store(double x, double y);

    GLUtesselator* fTess;
    /// GLU keeps pointers to the vertices until the shape ends, and a deque grows without moving them.
    std::deque<std::array<double, 3>> fVertices;
};
