/*
 * Maps places in a unit square to points of a layer and to fractions of a picture, then draws the
 * result as one textured quad or as a grid of small triangles. NeedsCells makes that choice for a
 * caller. Neither way binds a texture, so under OpenGL the drawing goes between BeginGLTexture and
 * EndGLTexture, which also switch the blending.
 */
#include "engine/layer/base/picture_rect.h"

#include <algorithm>
#include <array>

#include "engine/document/vexo_doc.h"
#include "engine/draw/triangle_grid.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/draw_mode.h"
#include "engine/vexo_globals.h"
#include "gfx/gl/opengl.h"
#include "gfx/gl/qk_texture_cache.h"

namespace {

constexpr float kCellStep = 1.0f / 20;
constexpr std::array<QK_Vector2, 4> kCorners = {{{0, 0}, {1, 0}, {1, 1}, {0, 1}}};

// Places are not clamped: one outside 0 to 1 lands beyond the rectangle, which Neighbor relies on.
QK_Vector2 Between(QK_Vector2 from, QK_Vector2 to, QK_Vector2 place) {
    return {from.x + (to.x - from.x) * place.x, from.y + (to.y - from.y) * place.y};
}

QK_polyVertex VertexAt(QK_Vector2 point, QK_Vector2 texel) {
    QK_polyVertex vertex = TexturedVertex(texel);
    vertex.x = point.x;
    vertex.y = point.y;
    return vertex;
}

}  // namespace

QK_Vector2 PictureRect::PointAt(QK_Vector2 place) const {
    return Between(fFrom, fTo, place);
}

QK_Vector2 PictureRect::TexelAt(QK_Vector2 place) const {
    return Between(fTexelFrom, fTexelTo, place);
}

PictureRect PictureRect::Part(QK_Vector2 from, QK_Vector2 to) const {
    return {PointAt(from), PointAt(to), TexelAt(from), TexelAt(to)};
}

PictureRect PictureRect::Neighbor(int across, int down) const {
    // A step of 1 sends 0 to 2 and keeps 1; a step of -1 keeps 0 and sends 1 to -1. With x from 0
    // to 10, the right neighbour runs from 20 back to 10, and as the texels stay the same, both
    // pictures show the same column at the shared edge.
    const auto mirrored = [](float place, int step) { return step == 0 ? place : float(step + 1) - place; };
    return {PointAt({mirrored(0, across), mirrored(0, down)}), PointAt({mirrored(1, across), mirrored(1, down)}),
            fTexelFrom, fTexelTo};
}

bool PictureRect::NeedsCells(const XGraphics& g, const VexoDoc& doc) const {
    const QK_Matrix transform = g.CurrentTransform();
    const auto depth = [&](QK_Vector2 place) { return transform.Transformed(QK_Vector3(PointAt(place))).z; };
    // Depth is compared with that of the place (0, 0), so a rectangle pushed back evenly is not
    // slanted.
    const bool slanted = std::ranges::any_of(
        kCorners, [&](QK_Vector2 corner) { return std::abs(depth(corner) - depth({})) > kEpsilon; });
    return (doc.Allow3D() && slanted) || (!g.OpenGLMode() && ViewModeOf(&doc) == PLIX_VIEW_CAMERA);
}

void PictureRect::Draw(XGraphics& g, PolyType type) const {
    QK_poly poly;
    poly.type = type;
    for (const QK_Vector2 corner : kCorners)
        poly.vertices[poly.count++] = VertexAt(PointAt(corner), TexelAt(corner));
    g.DrawPoly(&poly, false);
}

void PictureRect::DrawInCells(XGraphics& g, PolyType type, const Warp& warp) const {
    // The warp moves the points alone; texels still come from the unwarped place, so the picture
    // bends with its grid.
    TriangleGrid{{kCellStep, kCellStep}, type}.Draw(
        [&](QK_Vector2 place) { return VertexAt(warp ? warp(PointAt(place)) : PointAt(place), TexelAt(place)); },
        [&](QK_poly& triangle) { g.DrawPoly(&triangle, false); });
}

PolyType PicturePolyType(int qualityFlags) {
    return qualityFlags & LDQ_IMAGES_HQ ? kPolyTextureFiltered : kPolyTextureKeyed;
}

void BeginGLTexture(QK_TextureObject* texture, float opacity, bool repeat) {
    const bool faded = opacity < 1 - kEpsilon;
    glEnable(GL_TEXTURE_2D);
    // The wrap modes set below belong to the bound texture, so the bind comes first.
    QK_TextureCache::Instance()->BindTexture(texture);
    glTexEnvi(GL_TEXTURE_ENV, GL_TEXTURE_ENV_MODE, faded ? GL_MODULATE : GL_REPLACE);
    // A texture of premultiplied colours is faded in all four channels, and blended as it holds them.
    const float alpha = faded ? opacity : 1;
    // At opacity 0.5 this gives 0.5 in all four channels for premultiplied colours, but 1, 1, 1,
    // 0.5 for straight ones.
    const float colors = texture->fPremultiplied ? alpha : 1;
    glColor4f(colors, colors, colors, alpha);
    if (texture->fPremultiplied)
        glBlendFunc(GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
    // Plain GL_CLAMP would blend the border's colour into the picture's edge.
    for (const GLenum direction : {GL_TEXTURE_WRAP_S, GL_TEXTURE_WRAP_T})
        glTexParameteri(GL_TEXTURE_2D, direction, repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE);
}

void EndGLTexture() {
    glDisable(GL_TEXTURE_2D);
    // As the views blend, whatever the texture was.
    glBlendFunc(GL_SRC_ALPHA, GL_ONE_MINUS_SRC_ALPHA);
}
