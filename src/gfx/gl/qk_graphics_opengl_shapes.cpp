// Shapes, lines, curves and markers in OpenGL mode.

#include <algorithm>

#include "base/util/scope_guard.h"
#include "gfx/gl/opengl.h"
#include "gfx/gl/qk_graphics_opengl.h"
#include "gfx/gl/tessellator.h"
#include "gfx/raster/qk_poly.h"

namespace {

constexpr float kMarkerRadius = 2;
constexpr rgb_color kSelectionFrameColor = {0, 0, 0, 128};
constexpr rgb_color kSelectionInsideColor = {0, 0, 0, 64};

void SendVertex(QK_Vector2 point) {
    glVertex2f(point.x, point.y);
}

/// The alpha, of 1, of the texel times the picture's opacity from which a picture writes the mask, as in the
/// software renderer: 128 of 255.
constexpr float kSolidTexelAlpha = 127.5f / 255;

/// Sends a textured polygon whose draw mode writes the mask, as the software renderer draws it: its colours where
/// the stencil allows, and the mask's bits only where the texel at the picture's opacity is at least half opaque,
/// not over the transparent or faint part of the picture around what it shows.
template <class Send>
void WriteMaskWhereSolid(const Send& send) {
    GLint colorWrites[4] = {};
    glGetIntegerv(GL_COLOR_WRITEMASK, colorWrites);
    GLint stencilWrites = 0;
    glGetIntegerv(GL_STENCIL_WRITEMASK, &stencilWrites);
    glPushAttrib(GL_COLOR_BUFFER_BIT | GL_STENCIL_BUFFER_BIT);
    if (std::ranges::any_of(colorWrites, [](GLint writes) { return writes != 0; })) {
        glStencilMask(0);
        send();
        glStencilMask(static_cast<GLuint>(stencilWrites));
        glColorMask(GL_FALSE, GL_FALSE, GL_FALSE, GL_FALSE);
    }
    // A picture at part opacity is modulated by the colour, so that the test sees its alpha scaled by the opacity,
    // as the output's mask takes it.
    glEnable(GL_ALPHA_TEST);
    glAlphaFunc(GL_GEQUAL, kSolidTexelAlpha);
    send();
    glPopAttrib();
}

void SendLine(QK_Vector2 from, QK_Vector2 to) {
    if (!from.IsFinite() || !to.IsFinite())
        return;
    glBegin(GL_LINES);
    SendVertex(from);
    SendVertex(to);
    glEnd();
}

QK_Vector2 At(int x, int y) {
    return {static_cast<float>(x), static_cast<float>(y)};
}

/// Covers `before` pixels above and left of the centre, and `after` below and right of it.
void SendSquare(QK_Point center, float before, float after) {
    const QK_Vector2 middle = At(center.x, center.y);
    glRectf(middle.x - before, middle.y - before, middle.x + after, middle.y + after);
}

bool IsFinite(const QK_Vector2* curve) {
    return std::all_of(curve, curve + 4, [](const QK_Vector2& point) { return point.IsFinite(); });
}

}  // namespace

void QK_Graphics_OpenGL_Fixed::BeginShape() {
    if (!fOpenGLMode)
        return QK_Graphics::BeginShape();
    ResetOutline(fEdgeGathering);
    fContours.Clear();
}

void QK_Graphics_OpenGL_Fixed::_AddLine(const QK_Vector2* ends, float ta, float tb) {
    if (!fOpenGLMode)
        return QK_Graphics::_AddLine(ends, ta, tb);
    fContours.AddEdge(ends[0], ends[1]);
}

void QK_Graphics_OpenGL_Fixed::_AddBezier(const QK_Vector2* points) {
    if (!fOpenGLMode)
        return QK_Graphics::_AddBezier(points);
    // A curve beyond the clip rectangle cannot be left out as in software: the contour must stay whole.
    if (IsBezierStraight(points) || !BezierPixelBounds(points).Intersects(fClipRect))
        return fContours.AddEdge(points[0], points[3]);
    ForEachChord(points, BezierChordCount(points, fBezierTolerance, fBezierMaxSubdivision),
                 [this](QK_Vector2 from, QK_Vector2 to, float, float) { fContours.AddEdge(from, to); });
}

bool QK_Graphics_OpenGL_Fixed::EndShape() {
    if (!fOpenGLMode)
        return QK_Graphics::EndShape();
    FlushCurves();
    const std::vector<OutlineContours::Contour> contours = fContours.Take();

    StippleByDrawMode();
    if (fTesselation) {
        fTessellator->Fill(contours);
    } else {
        for (const OutlineContours::Contour& contour : contours) {
            glBegin(GL_POLYGON);
            std::ranges::for_each(contour, SendVertex);
            glEnd();
        }
    }
    DisableGPUStipple();
    return true;
}

void QK_Graphics_OpenGL_Fixed::_LineTo(int x, int y) {
    if (!fOpenGLMode)
        return QK_Graphics::_LineTo(x, y);
    SendLine(At(fPenPixel.x, fPenPixel.y), At(x, y));
    fPenPixel.Set(x, y);
}

void QK_Graphics_OpenGL_Fixed::_DrawAALine(float x0, float y0, float x1, float y1) {
    if (!fOpenGLMode)
        return QK_Graphics::_DrawAALine(x0, y0, x1, y1);
    constexpr float kLevelTolerance = 0.01f;
    if (std::abs(y1 - y0) > kLevelTolerance)
        return SendLine({x0, y0}, {x1, y1});
    // In a multisampled buffer, some drivers lose a thin level line at certain heights.
    GLfloat width = 1;
    glGetFloatv(GL_LINE_WIDTH, &width);
    const float half = width / fDeviceScale / 2;
    glRectf(x0, y0 - half, x1, y0 + half);
}

void QK_Graphics_OpenGL_Fixed::_HLine(int x1, int x2, int y) {
    if (!fOpenGLMode)
        return QK_Graphics::_HLine(x1, x2, y);
    if (fClipRect.Intersects({std::min(x1, x2), y, std::max(x1, x2), y}))
        SendLine(At(x1, y), At(x2, y));
}

void QK_Graphics_OpenGL_Fixed::_VLine(int y1, int y2, int x) {
    if (!fOpenGLMode)
        return QK_Graphics::_VLine(y1, y2, x);
    if (fClipRect.Intersects({x, std::min(y1, y2), x, std::max(y1, y2)}))
        SendLine(At(x, y1), At(x, y2));
}

void QK_Graphics_OpenGL_Fixed::_DrawBezier(const QK_Vector2* points) {
    if (!fOpenGLMode)
        return QK_Graphics::_DrawBezier(points);
    if (IsBezierStraight(points))
        return SendLine(points[0], points[3]);
    if (!IsFinite(points) || !BezierPixelBounds(points).Intersects(fClipRect))
        return;
    glBegin(GL_LINE_STRIP);
    SendVertex(points[0]);
    ForEachChord(points, BezierChordCount(points, fBezierTolerance, fBezierMaxSubdivision),
                 [](QK_Vector2, QK_Vector2 to, float, float) { SendVertex(to); });
    glEnd();
}

void QK_Graphics_OpenGL_Fixed::DrawBezierThick(const QK_Vector2* points, float startWidth, float endWidth, float t0,
                                               float t1) {
    if (!fOpenGLMode)
        return QK_Graphics::DrawBezierThick(points, startWidth, endWidth, t0, t1);
    // OpenGL draws a line thinner than a pixel a pixel wide, so such a line is faded by its share of a pixel, to lay
    // down as much ink as the export's.
    const float width = (startWidth + endWidth) / 2;
    const bool thin = width < 1;
    if (thin) {
        const rgb_color faded = FadedToWidth(startWidth, endWidth);
        glColor4ub(faded.r, faded.g, faded.b, faded.a);
    }
    SetLineWidth(std::max(width, 1.0f));
    {
        const ScopedValue thinPen(fPenWidth, 1);
        DrawBezier(points);
    }
    SetLineWidth(static_cast<float>(fPenWidth));
    if (thin)
        glColor4ub(fColor.r, fColor.g, fColor.b, fColor.a);
}

void QK_Graphics_OpenGL_Fixed::_DrawBezierThick(const QK_Vector2* points, float startWidth, float endWidth, float t0,
                                                float t1) {
    if (!fOpenGLMode)
        return QK_Graphics::_DrawBezierThick(points, startWidth, endWidth, t0, t1);
    if (!BuildStroke(points, startWidth - 1, endWidth - 1, t0, t1))
        return;
    StippleByDrawMode();
    if (fStroke.HasBody()) {
        glBegin(GL_QUAD_STRIP);
        for (const StrokeRib& rib : fStroke.Ribs()) {
            SendVertex(rib.left);
            SendVertex(rib.right);
        }
        glEnd();
    }
    FillStrokeCaps();
    DisableGPUStipple();
}

bool QK_Graphics_OpenGL_Fixed::DrawPoly(QK_poly* poly, bool inScreenSpace) {
    if (!fOpenGLMode)
        return QK_Graphics::DrawPoly(poly, false);
    if ((poly->count != 3 && poly->count != 4) || (!inScreenSpace && !PolyToScreen(poly)))
        return false;
    const QK_Vector2 half = At(Width(), Height()) / 2;
    const auto send = [&] {
        glBegin(poly->count == 3 ? GL_TRIANGLES : GL_QUADS);
        for (const QK_polyVertex& vertex : *poly) {
            if (poly->type >= kPolyCallback)
                glTexCoord2f(vertex.u, vertex.v);
            SendVertex(half + QK_Vector2(vertex.x, -vertex.y) * half.y);
        }
        glEnd();
    };
    if (poly->type >= kPolyCallback && (fDrawMode & (kDrawAddToMask | kDrawClearFromMask)) &&
        glIsEnabled(GL_TEXTURE_2D))
        WriteMaskWhereSolid(send);
    else
        send();
    return true;
}

void QK_Graphics_OpenGL_Fixed::SelectionRect(QK_Rect rect, bool filled) {
    if (!fOpenGLMode)
        return QK_Graphics::SelectionRect(rect, filled);
    const ScopeGuard restore([this, color = fColor, width = fPenWidth] {
        SetColor(color);
        SetPenWidth(width);
    });
    rect = ToDevicePixels(rect);
    SetPenWidth(1);
    SetColor(filled ? kSelectionFrameColor : kSelectionInsideColor);
    FillRect(rect);
    if (filled)
        return;
    SetColor(kSelectionFrameColor);
    _HLine(rect.left, rect.right, rect.top);
    _HLine(rect.left, rect.right, rect.bottom);
    _VLine(rect.top, rect.bottom, rect.left);
    _VLine(rect.top, rect.bottom, rect.right);
}

void QK_Graphics_OpenGL_Fixed::DarkenRect(QK_Rect rect) {
    if (!fOpenGLMode)
        return QK_Graphics::DarkenRect(rect);
    glRectd(rect.left, rect.top, rect.right + 1.0, rect.bottom + 1.0);
}

void QK_Graphics_OpenGL_Fixed::DrawMarker(float x, float y) {
    if (!fOpenGLMode)
        return QK_Graphics::DrawMarker(x, y);
    DrawMarker(x, y, 0);
}

void QK_Graphics_OpenGL_Fixed::DrawMarker(float x, float y, float z) {
    if (!fOpenGLMode)
        return QK_Graphics::DrawMarker(x, y, z);
    const std::optional<QK_Point> center = ProjectToPixel(x, y, z);
    if (center && IsMarkerVisible(*center))
        SendSquare(*center, kMarkerRadius, kMarkerRadius);
}

void QK_Graphics_OpenGL_Fixed::DrawFatMarker(float x, float y, float size) {
    if (!fOpenGLMode)
        return QK_Graphics::DrawFatMarker(x, y, size);
    DrawFatMarker(x, y, 0, size);
}

void QK_Graphics_OpenGL_Fixed::DrawFatMarker(float x, float y, float z, float size) {
    if (!fOpenGLMode)
        return QK_Graphics::DrawFatMarker(x, y, z, size);
    const auto radius = static_cast<float>(RoundToInt(size));
    if (const std::optional<QK_Point> center = ProjectToPixel(x, y, z))
        SendSquare(*center, radius, radius - 1);
}
