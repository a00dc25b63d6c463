#pragma once

#include <optional>

#include "engine/layer/mesh3d/model_canvas.h"

/// Draws a model into the current OpenGL context. The rasterizer only holds the colour and the line width.
class GLModelCanvas : public ModelCanvas {
public:
    /// The size is the target's, in pixels.
    GLModelCanvas(QK_Raster3D& raster, int width, int height);
    ~GLModelCanvas() override;

    void ClearDepths() override;
    void SetBackfaceRemoval(bool remove, bool clockwise) override;
    void SetImages(M_Material3D* material) override;
    void Draw(QK_poly& poly) override;
    float HalfHeightInPixels() const override { return fHalfHeight; }

private:
    bool IsRemoved(const QK_poly& divided) const;
    /// A three-tone face in its tones, one piece of it for each.
    void DrawInTones(const QK_poly& divided) const;
    /// All corners at one brightness when it is given.
    void Send(const QK_poly& divided, std::optional<float> brightness) const;
    void SendVertex(const QK_polyVertex& divided, int type, float brightness) const;

    const float fHalfWidth;
    const float fHalfHeight;
    bool fRemoveBackfaces = false;
    bool fClockwise = false;
    bool fHasTexture = false;
    bool fAlphaTested = false;  ///< Whether this canvas turned the alpha test on, for a cut texture.
};
