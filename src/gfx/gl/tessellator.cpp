#include "gfx/gl/tessellator.h"

#include "gfx/gl/opengl.h"

namespace {

template <class Function>
void SetCallback(GLUtesselator* tess, GLenum which, Function* function) {
    gluTessCallback(tess, which, reinterpret_cast<void (*)()>(function));
}

/// Asking for edge flags makes GLU send separate triangles, rather than fans and strips.
void IgnoreEdgeFlag(GLboolean) {}

}  // namespace

Tessellator::Tessellator() : fTess(gluNewTess()) {
    gluTessProperty(fTess, GLU_TESS_WINDING_RULE, GLU_TESS_WINDING_ODD);
    gluTessNormal(fTess, 0, 0, 1);
    SetCallback(fTess, GLU_TESS_VERTEX_DATA, AddCorner);
    SetCallback(fTess, GLU_TESS_EDGE_FLAG, IgnoreEdgeFlag);
    SetCallback(fTess, GLU_TESS_COMBINE_DATA, Combine);
}

Tessellator::~Tessellator() {
    gluDeleteTess(fTess);
}

double* Tessellator::Store(double x, double y) {
    fVertices.push_back({x, y, 0});
    return fVertices.back().data();
}

void Tessellator::Combine(const double position[3], void* [4], const float[4], void** vertex, Tessellator* self) {
    *vertex = self->Store(position[0], position[1]);
}

void Tessellator::AddCorner(const double* vertex, Tessellator* self) {
    self->fCorners.emplace_back(static_cast<float>(vertex[0]), static_cast<float>(vertex[1]));
}

std::vector<Tessellator::Triangle> Tessellator::Triangulate(const std::vector<OutlineContours::Contour>& contours) {
    gluTessBeginPolygon(fTess, this);
    for (const OutlineContours::Contour& contour : contours) {
        gluTessBeginContour(fTess);
        for (const QK_Vector2& point : contour) {
            if (!point.IsFinite())
                continue;
            double* vertex = Store(point.x, point.y);
            gluTessVertex(fTess, vertex, vertex);
        }
        gluTessEndContour(fTess);
    }
    gluTessEndPolygon(fTess);
    fVertices.clear();

    std::vector<Triangle> triangles;
    for (size_t corner = 0; corner + 3 <= fCorners.size(); corner += 3)
        triangles.push_back({fCorners[corner], fCorners[corner + 1], fCorners[corner + 2]});
    fCorners.clear();
    return triangles;
}

void Tessellator::Fill(const std::vector<OutlineContours::Contour>& contours) {
    glBegin(GL_TRIANGLES);
    for (const Triangle& triangle : Triangulate(contours)) {
        for (const QK_Vector2& corner : triangle)
            glVertex2f(corner.x, corner.y);
    }
    glEnd();
}
