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
    SetCallback(fTess, GLU_TESS_BEGIN, glBegin);
    SetCallback(fTess, GLU_TESS_VERTEX, glVertex3dv);
    SetCallback(fTess, GLU_TESS_END, glEnd);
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

void Tessellator::Fill(const std::vector<OutlineContours::Contour>& contours) {
    gluTessBeginPolygon(fTess, this);
    for (const OutlineContours::Contour& contour : contours) {
        gluTessBeginContour(fTess);
        for (const QK_Vector2& point : contour) {
            double* vertex = Store(point.x, point.y);
            gluTessVertex(fTess, vertex, vertex);
        }
        gluTessEndContour(fTess);
    }
    gluTessEndPolygon(fTess);
    fVertices.clear();
}
