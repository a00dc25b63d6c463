#pragma once

#include <optional>

#include "base/math/seeded_random.h"
#include "engine/layer/mesh3d/projected_model.h"

class M_Material3D;
class ModelCanvas;
struct M_Edge3D;
struct Mesh3DOptions;

/// What differs between the edit view and rendering.
struct ModelPaintSettings {
    static constexpr int kThinningCycle = 10;

    QK_Matrix fToClipSpace;
    int fPixelBits = 32;
    float fPixelsPerLineWidth = 0;  ///< What a line as wide as the document is high would measure.
    int fSupersampling = 1;
    bool fRendering = false;
    bool fTextures = true;
    int fKeptPerCycle = kThinningCycle;  ///< Of each so many faces, and edges, the rest are left out.
    bool fSkipLines = false;             ///< Leaves out faces of two corners, which figures use for lines.
};

/// Draws a layer's model once: its faces, the hatching on them, and its edges.
class ModelPainter {
public:
    /// `mesh` is the layer's model or its light preview.
    ModelPainter(Mesh3DLayer& layer, VexoDoc& doc, ModelCanvas& canvas, const ModelPaintSettings& settings,
                 M_Mesh3D& mesh);
    ~ModelPainter();

    void DrawFace(int index);
    void DrawHatching();
    void DrawEdges();

private:
    struct Pen {
        const M_Material3D* fMaterial;
        float fWidth;  ///< In document heights.
    };

    bool IsKept(int index) const { return index % ModelPaintSettings::kThinningCycle < fSettings.fKeptPerCycle; }
    /// Null for a face that is left out, damaged or see-through.
    const M_Face3D* ShownFace(int index) const;
    M_Material3D* MaterialOf(const M_Face3D& face) const;
    PolyType TypeOfFaces(bool textured) const;
    void DrawRandomStroke(const M_Face3D& face);
    std::optional<Pen> PenFor(const M_Edge3D& edge) const;
    /// In document heights; `material` may be null.
    float EdgeWidthOf(const M_Material3D* material) const;
    void DrawEdge(const M_Edge3D& edge);
    void DrawLine(const QK_Vector3& from, const QK_Vector3& to);

    M_Mesh3D& fMesh;
    const Mesh3DOptions& fOptions;
    const bool fFromVectorArt;
    const bool fFigure;  ///< A figure's open sides are not outlined.
    /// A figure's edges are one pixel wide at the document's height as it is now, whatever it was when the scene
    /// was read, so that they are the same when the document is opened again. In document heights.
    const float fFigureEdgeWidth;
    ModelCanvas& fCanvas;
    const ModelPaintSettings fSettings;
    const ProjectedModel fModel;
    const float fCreaseCosine;
    SeededRandom fRandom;
    std::optional<M_Material3D*> fImagesOf;  ///< The material whose images the canvas has.
};
