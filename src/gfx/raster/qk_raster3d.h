#pragma once

#include <utility>
#include <vector>

#include "base/math/qk_matrix.h"
#include "base/math/qk_point.h"
#include "gfx/raster/poly_scan.h"
#include "gfx/raster/qk_raster.h"

/// A QK_Raster with a depth buffer, for polygons and lines whose vertices are in homogeneous clip space. Larger depths
/// are nearer, and a pixel is drawn when it is strictly nearer than what is stored.
class QK_Raster3D : public QK_Raster {
public:
    /// What the integer (16.16) and the float depth buffer hold where nothing was drawn.
    static constexpr int32_t kClearedDepth = -kFixedLimit * kFixedOne;
    static constexpr float kClearedFloatDepth = -1000000.0f;

    /// With the integer depth buffer.
    void SetDest(const QK_image* image, const QK_palette* palette = nullptr) override;
    /// Keeps the depth buffer and its contents when kind and size stay the same. The float buffer fills only kPolyFlat.
    void SetDestFixed(const QK_image* image, const QK_palette* palette, bool integerDepth);
    /// Whether a new depth buffer starts cleared; otherwise it needs ClearZ.
    void EnableZClear(bool enable) { fZClear = enable; }
    void ClearZ();
    /// A row of the destination's depths; null when the buffer is of the other kind.
    int32_t* GetZRow(int y);
    float* GetZRow_f(int y);

    void SetColor(uint8_t r, uint8_t g, uint8_t b) override;
    /// The projection serves only to push outline faces back by the edge offset.
    void SetPerspectiveMatrix(const QK_Matrix& projection);
    void SetEdgeOffset(float offset) { fEdgeOffset = offset; }
    /// Counter-clockwise faces are the front ones, unless `reversed`.
    void EnableBackfaceRemoval(bool reversed);
    void DisableBackfaceRemoval() { fRemoveBackfaces = false; }
    /// Draws back faces flat in the outline colour.
    void SetToonModeOn(bool reversed, const QK_Matrix& projection, rgb_color outline, float edgeOffset);
    void SetToonModeOff() { fToonMode = false; }
    void SetLineWidth(int pixels) { fLineWidth = pixels; }
    int LineWidth() const { return fLineWidth; }

    /// Clips, projects and fills; two vertices make a line. False for a culled face and without a depth buffer.
    bool DrawPoly(QK_poly* poly) override;
    /// Clips in place against the near, far, top and bottom planes.
    void ClipHomogeneous(QK_poly* poly) const;
    /// 32 bits only. A line wins against the surface that it lies on.
    void DrawLine(QK_poly* poly);

    void Scanline(int y, int* left, int* right, uint8_t type) override;
    void Scanline_f(int y, float* left, float* right, uint8_t type) override;

private:
    void Project(QK_poly& poly) const;
    bool PrepareFace(QK_poly& poly);
    /// Whether a point of a line at `depth` is seen over the surfaces drawn.
    bool LineShowsAt(int x, int y, float depth);
    void PlotLinePoint(int x, int y, float depth);
    void ClampTexels(int* edge, bool filtered) const;
    int TexelCentered(int coordinate, int size) const;
    bool IsOpaqueAt(int column, int row) const;
    template <class Pixel>
    void FillColoredSpan(int y, const FixedSpan& span, uint8_t type);
    template <class Pixel>
    void FillTexturedSpan(int y, const FixedSpan& span, uint8_t type);
    template <class Pixel>
    void FillPerspectiveSpan(int y, const FixedSpan& span, bool filtered);
    template <class Pixel, class Shade>
    void FillNearer(int y, const FixedSpan& span, Shade&& shade);

    bool fZClear = true;
    int fDepthWidth = 0;
    int fDepthHeight = 0;
    std::vector<int32_t> fDepth;  ///< at most one of the two buffers is in use
    std::vector<float> fFloatDepth;
    bool fRemoveBackfaces = false;
    bool fReversedWinding = false;
    bool fToonMode = false;
    QK_Matrix fProjection;
    QK_Matrix fInverseProjection;
    rgb_color fBaseColor{255, 255, 255, 255};
    rgb_color fOutlineColor{0, 0, 0, 255};
    int fLineWidth = 1;
    std::vector<std::pair<QK_Point, float>> fLinePoints;  ///< of the line being drawn, that show, with their depths
    float fEdgeOffset = 0.0f;
};
