#pragma once

#include "engine/layer/base/mesh_file_source.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/mesh3d/mesh3d_options.h"
#include "engine/layer/mesh3d/pickable_faces.h"
#include "engine/mesh3d/m_mesh3d.h"

class MeshLayer;

/// A layer that holds a polygon model, imported from an OBJ or OFF file and from then on stored in the document.
class Mesh3DLayer : public VexoLayer, public MeshFileSource, public PickableFaces {
public:
    /// The parent bone of a model that the controlling skeleton bends as a whole.
    static constexpr int kBentByAllBones = -3;

    Mesh3DLayer();

    int LayerType() const override { return LT_3D; }
    bool Is3DType() const override { return true; }

    M_Mesh3D* Mesh() { return &fMesh; }
    int PickedFace() const override { return fPickedFace; }
    /// Null when there is no such face.
    M_Face3D* PickedFaceByID(int index) const;
    /// Of all vertices, at any frame.
    QK_BBox Bounds(int frame) override;

    /// Imports the file. One that cannot be read, or is of another kind, leaves the model as it is.
    void SetSourceMesh(const char* path, bool keepAccess) override;
    const char* SourceMesh(QK_SecureAccess** access = nullptr) const;

    void SetEdgeOffset(float offset) { fEdgeOffset = offset; }
    float EdgeOffset() const { return fEdgeOffset; }

    void DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                VexoDrawStatus* status, VexoRenderOptions* options) override;
    int CountRenderPasses() override { return 1; }
    void RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                  VexoRenderOptions* options) override;
    void ReleaseGPUTextures() override;

    using VexoLayer::Load;
    bool Load(QK_IoStream* stream) override;
    using VexoLayer::Save;
    void Save(VexoDocWriter& writer) override;

    void VisitMedia(const MediaVisitor& visit) override;
    bool MediaModifiedAtPath(const QK_Path& path) override;
    bool ReferencesMediaOutsideDir(const char* folder) override;

    Mesh3DOptions f3DOptions;
    MeshLayer* fSourceVectorLayer = nullptr;  ///< The owner, when this is the hidden model of vector art.
    int fMaxInteractiveFaces = 20000;         ///< A larger model is thinned out while the user drags or plays.

protected:
    void AddKeywords(KeywordTable& table) override;

private:
    void DrawModel(VexoDoc& doc, XGraphics& g, bool picking, bool hurried, const VexoRenderOptions* options);
    void DrawPoints(VexoDoc& doc, XGraphics& g, const VexoRenderOptions* options);
    float ViewScale(const XGraphics& g) const;
    /// The file that the paths of the materials are relative to.
    const char* BasePath(const QK_IoStream* stream) const;

    M_Mesh3D fMesh;
    float fEdgeOffset = 0.05f;
    QK_Path fSourceMesh;
    int fPickedFace = -1;
};
