#pragma once

#include <functional>

#include "base/math/qk_vector2.h"
#include "gfx/raster/qk_poly.h"

class QK_TextureObject;
class VexoDoc;
class XGraphics;

/// An upright rectangle of a layer, and the part of a picture that it shows. A place in it runs from (0, 0), at the
/// corner that shows the top left of that part, to (1, 1).
struct PictureRect {
    using Warp = std::function<QK_Vector2(QK_Vector2 point)>;

    /// The whole picture, about the origin.
    static PictureRect Centered(QK_Vector2 size) { return {{-size.x / 2, size.y / 2}, {size.x / 2, -size.y / 2}}; }

    QK_Vector2 PointAt(QK_Vector2 place) const;
    QK_Vector2 TexelAt(QK_Vector2 place) const;
    /// The part between two places.
    PictureRect Part(QK_Vector2 from, QK_Vector2 to) const;
    /// The mirror image next to this one; each of the two steps is -1, 0 or 1.
    PictureRect Neighbor(int across, int down) const;

    /// Polygons are textured without perspective, so a picture that may be seen at a slant is cut into cells.
    bool NeedsCells(const XGraphics& g, const VexoDoc& doc) const;
    // Both draw with the context's texture.
    void Draw(XGraphics& g, PolyType type) const;
    void DrawInCells(XGraphics& g, PolyType type, const Warp& warp = nullptr) const;

    QK_Vector2 fFrom;
    QK_Vector2 fTo;
    QK_Vector2 fTexelFrom{0, 0};  ///< As fractions of the picture's size.
    QK_Vector2 fTexelTo{1, 1};
};

/// Filtered when the LDQ_ flags allow it, while the user plays or drags too: the keyed texture would show a picture at
/// part opacity whole and a faint one not at all, and the software renderer samples the nearest texel either way.
PolyType PicturePolyType(int qualityFlags);

// Between these two, OpenGL draws polygons with the texture.
void BeginGLTexture(QK_TextureObject* texture, float opacity, bool repeat);
void EndGLTexture();
