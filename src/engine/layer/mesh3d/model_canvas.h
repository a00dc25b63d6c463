#pragma once

#include "base/math/rgb_color.h"

class M_Material3D;
class QK_Raster3D;
struct QK_poly;
struct QK_polyVertex;

/// Where the polygons and lines of a model go, in clip space: into a depth-buffered rasterizer.
class ModelCanvas {
public:
    explicit ModelCanvas(QK_Raster3D& raster) : fRaster(raster) {}
    virtual ~ModelCanvas() = default;

    virtual void ClearDepths();
    virtual void SetBackfaceRemoval(bool remove, bool clockwise);
    /// Takes the material's texture and opacity map; null for none.
    virtual void SetImages(M_Material3D* material);
    virtual void SetColor(rgb_color color);
    virtual void SetLineWidth(int pixels);
    /// Two vertices make a line. The record is used up.
    virtual void Draw(QK_poly& poly);

    /// Draws a face in pieces that span less than `threshold` in depth, since textures and shades are spread over a
    /// piece without perspective. A piece is left whole once that spread is within a pixel of the perspective one.
    void DrawPoly(QK_poly& poly, float threshold, int level = 0);
    /// After the last shape of a model: a canvas that draws elsewhere puts its picture into the target.
    virtual void Finish() {}
    /// Half the height of the picture drawn into, in its pixels.
    virtual float HalfHeightInPixels() const;

protected:
    QK_Raster3D& fRaster;
};
