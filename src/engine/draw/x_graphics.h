#pragma once

#include <memory>
#include <optional>
#include <vector>

#include "base/math/qk_random_number_generator.h"
#include "gfx/gl/qk_graphics_opengl.h"

class BrushStamper;
class M_Curve;
class ProfilePath;
class QK_MipMap;
class QK_Raster3D;

enum QK_gridStyle : int { kGridSquare = 0, kGridPolar = 1, kGridIsometric = 2 };

/// The context through which layers, shape effects and render jobs draw. To plain vector drawing it adds textured
/// polygons, brush and profile strokes, a depth-buffered rasterizer and guides.
///
/// In view space the origin is the centre of the target, y runs up and one unit is half the target's height.
class XGraphics : public QK_Graphics_OpenGL_Fixed {
public:
    XGraphics();
    ~XGraphics() override;

    void BeginDraw() override;
    bool EndShape() override;

    // Textured polygons (x_graphics_polygons.cpp). The settings stay until they are changed.

    /// The pixels stay the caller's; null for none. The texture must have the target's depth.
    void SetTexture(const QK_image* texture) { fTexture = texture ? *texture : QK_image{}; }
    /// Unless null, each polygon replaces the texture by a level of this. It stays the caller's.
    void SetMipMap(QK_MipMap* mipMap) { fMipMap = mipMap; }
    /// Texels turn grey and are then covered by this colour, according to its alpha.
    void SetTextureTint(rgb_color tint) { fTint = tint; }
    void DisableTextureTint() { fTint.reset(); }
    /// Blended polygons keep the texture's own colours and opacity, filtered.
    void SetColorBrush(bool on) { fColorBrush = on; }
    /// Blended polygons take each pixel's texel between the four nearest, as the output samples a picture, instead of
    /// the one nearest.
    void SetTexelsMixed(bool on) { fTexelsMixed = on; }
    bool TexelsMixed() const { return fTexelsMixed; }
    /// Brush stamps are filled with DrawPoly_f.
    void SetRenderQuality(bool on) { fRenderQuality = on; }

    /// Fills a polygon with the texture, converting the record in place. In software only kPolyTextureKeyed and
    /// kPolyTextureFiltered draw anything. False when the polygon is off the target or partly behind the viewer.
    bool DrawPoly(QK_poly* poly, bool inViewSpace) override;
    /// The same with exact edges and filtered texels, but without masks or the selection look, and for 32 bits only.
    bool DrawPoly_f(QK_poly* poly, bool inViewSpace);
    /// A filtered sample at 16.16 texel coordinates, wrapping at the edges.
    void SampleTexture(int u, int v, rgb_color* out) const;

    // Brush strokes (x_graphics_brush.cpp). The brush is the texture, a column of square frames; widths are pixels.

    /// Makes the jitter and the order of frames repeatable.
    void SeedRandomNumber(unsigned seed) { fRandom.Seed(seed); }
    /// Stamps the brush along a curve, but only between the parameters tMin and tMax. `angleJitter` is the range of
    /// the random rotation in radians, `spacing` a fraction of the width.
    void BrushBezier(const QK_Vector2* points, float startWidth, float endWidth, bool followPath, float angleJitter,
                     float spacing, bool randomFrames, float tMin, float tMax);
    /// The same for a curve in target pixels.
    void _BrushBezier(const QK_Vector2* points, float startWidth, float endWidth, bool followPath, float angleJitter,
                      float spacing, bool randomFrames, float tMin, float tMax);

    // Profile strokes (x_graphics_profile.cpp): the part of `path` from `start` to `end`, as fractions of its length,
    // with `profile` repeated along the whole of it. See ProfilePath.

    /// An estimate, in pixels.
    float ComputeProfileCurveLength(M_Curve* path, M_Curve* profile, int repetitions, float start, float end) const;
    void DrawBezierWithProfile(M_Curve* path, M_Curve* profile, int repetitions, float start, float end);
    /// Here the widths are in drawing units. `start` and `end` are first clamped into low..high.
    void DrawBezierThickWithProfile(M_Curve* path, M_Curve* profile, int repetitions, float start, float end,
                                    float startWidth, float endWidth, float low, float high);
    void BrushBezierWithProfile(M_Curve* path, M_Curve* profile, int repetitions, float start, float end,
                                float startWidth, float endWidth, bool followPath, float angleJitter, float spacing,
                                bool randomFrames, float tMin, float tMax);
    /// Adds the stroke to the open shape.
    void AddBezierWithProfile(M_Curve* path, M_Curve* profile, int repetitions, float start, float end);

    // 3D

    /// Made on first use, and pointed at the target, all of which then counts as touched.
    QK_Raster3D* Raster3D();
    /// The current transform as far as view space, or with `withView` as far as before the view's zoom and offset.
    QK_Matrix Current3DTransform(bool withView) const;
    void BeginZPicking(QK_Point pixel, int radius);
    /// Whether any depth near the pick point changed since the last call.
    bool PickZ();

    // Guides (x_graphics_guides.cpp), in drawing units

    void DrawAxis(float x, float y);
    /// Covers -25 to 25. Nothing unless the spacing is above 0.
    void DrawGrid(float spacing, QK_gridStyle style);

    /// Transforms four control points in place.
    void TransformBezier(QK_Vector2* points) const;

protected:
    void AddCollectedCurve(const ShapeCurve& curve, bool startsContour) override;

private:
    friend class BrushStamper;
    using Polyline = std::vector<QK_Vector2>;

    void AttachRaster3D();
    int32_t* DepthRow(int y);
    template <class Value>
    bool FillPoly(QK_poly* poly, bool inViewSpace);
    void BrushCutBezier(const HomogeneousCurve& curve, BrushStamper& stamper, float tMin, float tMax);
    float PixelLength(const ProfilePath& stroke, float start, float end) const;
    int SegmentCount(const ProfilePath& stroke, float start, float end) const;
    Polyline Flatten(const ProfilePath& stroke, float start, float end) const;
    void AddPolyline(const Polyline& points);

    QK_image fTexture;
    QK_MipMap* fMipMap = nullptr;
    std::optional<rgb_color> fTint;
    bool fColorBrush = false;
    bool fTexelsMixed = false;
    bool fRenderQuality = false;
    QK_RandomNumberGenerator fRandom;

    std::vector<Polyline> fProfileEdges;  ///< Of the open shape; a collected curve's tag is an index into these.

    std::unique_ptr<QK_Raster3D> fRaster3D;
    std::optional<QK_Rect> fZPickWindow;
    int32_t fZPickDepth = 0;
};
