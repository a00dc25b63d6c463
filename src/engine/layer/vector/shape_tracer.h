#pragma once

#include <optional>
#include <utility>

#include "base/math/qk_bbox.h"
#include "base/math/qk_rect.h"
#include "engine/layer/vector/hand_drawn_look.h"
#include "engine/layer/vector/shape_look.h"
#include "engine/mesh/m_curve.h"

class XGraphics;
class StrokeSpan;
struct ShapeEdge;

/// Where a traced part of a shape lies in its layer's space, for the effects that are laid on it.
struct TracedBounds {
    /// Scales both boxes about their centres.
    void Enlarge(float factor);
    void Widen(float margin);

    QK_BBox fAtRest;  ///< Of the control points as they are keyed, before bones.
    QK_BBox fMoved;
    float fWidestLine = 0;  ///< In document heights.
    bool fHasProfile = false;
};

/// Hands the edges of one shape to a drawing context, as a fill or as strokes. The edit view and the final render
/// share it; the colour, the draw mode and the brush's picture are theirs to set.
class ShapeTracer {
public:
    enum class Purpose { EditView, FinalRender };

    ShapeTracer(MeshLayer& layer, int shapeID, int docHeight, Purpose purpose, bool forOpenGL = false);

    /// The context must hold the layer's transform. With `compensate`, lines grow with it.
    void DrawInto(XGraphics& g, bool compensate);
    /// Target pixels for each pixel of the document.
    float PixelScale() const { return fPixelScale; }
    /// A length in document heights, in target pixels.
    float Pixels(float length) const { return length * fDocHeight * fPixelScale; }
    /// How far gradients and textures reach beyond the shape's control points, as a factor.
    float EffectEnlargement() const;
    /// The context's gathered box; nothing when that is empty.
    std::optional<QK_Rect> GatheredPixels() const;

    /// Adds the outline to a new shape of the context, which `EndFill` fills.
    void BeginFill();
    void EndFill();
    /// Strokes an edge thinly, so that no background shows between two fills that share it.
    void CoverSeam(const ShapeEdge& edge);

    /// Draws all strokes once. Each `repetition` of a noisy line wobbles differently.
    void Stroke(int repetition = 0);
    /// Gathers the strokes' centre lines in the context's box, and notes their widest width, drawing nothing.
    void GatherStrokes();

    M_Shape& fShape;
    ShapeLook fLook;
    HandDrawnLook fNoise;
    bool fVariableWidths = true;
    std::optional<TracedBounds> fBounds;  ///< Grows with what is traced, unless it is empty.

private:
    using Widths = std::pair<float, float>;

    void EnableNoise(int seedOffset);
    void AnchorNoise(const M_Curve& curve, int segment);
    BezierControls ControlsOf(M_Curve& curve, int segment) const;
    void Measure(const M_Curve& curve, int segment, const BezierControls& controls);
    Widths WidthsOf(const M_Curve& curve, int segment) const;
    Widths InPixels(Widths widths, const BezierControls& controls) const;
    Widths InDrawingUnits(Widths widths, const BezierControls& controls) const;
    bool Roughen(Widths& widths, const BezierControls& controls, int index, int repetition) const;
    void StrokeEdge(int index, M_Curve& curve, int repetition);
    void StrokeWithBrush(int index, M_Curve& curve, const BezierControls& controls, Widths widths,
                         const StrokeSpan& span);
    void StrokePlainly(int index, const BezierControls& controls, Widths widths, const StrokeSpan& span);

    MeshLayer& fLayer;
    const int fShapeID;
    const float fDocHeight;
    const Purpose fPurpose;
    XGraphics* fGraphics = nullptr;
    bool fCompensate = false;
    float fPixelScale = 1;
};
