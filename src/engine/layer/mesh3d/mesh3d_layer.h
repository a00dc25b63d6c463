#pragma once

#include <memory>
#include <string>
#include <vector>

#include "base/thread/qk_mutex.h"
#include "engine/layer/base/mesh_file_source.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/mesh3d/mesh3d_options.h"
#include "engine/layer/mesh3d/pickable_faces.h"
#include "engine/mesh3d/m_mesh3d.h"

class AnimVal;
class MeshLayer;
class ZelkoActorGroup;
class ZlkScene;
class ZlkUniverse;

/// A layer that holds a polygon model: imported from an OBJ or OFF file and from then on stored in the document, or
/// posed from a scene of 3D figures ("zl3" or "zlz"), whose file is its store and is written back with its keys.
class Mesh3DLayer : public VexoLayer, public MeshFileSource, public PickableFaces {
public:
    /// The parent bone of a model that the controlling skeleton bends as a whole.
    static constexpr int kBentByAllBones = -3;

    Mesh3DLayer();
    ~Mesh3DLayer() override;

    int LayerType() const override { return LT_3D; }
    bool Is3DType() const override { return true; }
    bool IsZelkoLayer() const override { return fZelkoScene != nullptr; }
    /// Why the figure file was refused when it was last read; empty when it read or was not tried.
    const std::string& FigureReadError() const { return fFigureReadError; }
    /// Why the model or scene that the source file gave leaves the layer nothing to draw; empty when it has faces,
    /// or when the layer names no file of a model's kind.
    std::string SourceDrawError() const;

    M_Mesh3D* Mesh() { return &fMesh; }
    int PickedFace() const override { return fPickedFace; }
    /// Null when there is no such face.
    M_Face3D* PickedFaceByID(int index) const;
    /// Of all vertices, at any frame.
    QK_BBox Bounds(int frame) override;

    /// Imports the file. One that cannot be read, or is of another kind, leaves the model as it is. A figure scene
    /// of another path is dropped, so that the new file is read.
    void SetSourceMesh(const char* path, bool keepAccess) override;
    const char* SourceMesh(QK_SecureAccess** access = nullptr) const;
    /// The folder from which the pictures of a model read into `doc` (may be null) are also looked for, after the
    /// model's own: the document's, or else that of the story being opened; empty when neither is known.
    static QK_Path StoryFolderOf(const VexoDoc* doc);

    void SetCurFrame(int docFrame) override;
    /// In document frames: the figure scene's length; -1 without one.
    int LayerDuration() override;
    /// Reads a figure scene again when its file has changed since, or always when forced.
    void UpdateExternalDependencies(bool force) override;
    ChannelGroups Groups() const override;
    void GetChannelInfo(int index, VexoLayerChannel* info, bool visibleOnly = false) override;

    // 3D figures (mesh3d_layer_zelko.cpp, mesh3d_layer_figure_parts.cpp). Every use of a scene, in any layer, holds
    // ZelkoLock.

    /// Reads the source file's scene again if it is gone, and builds both meshes from it.
    void ImportZelkoFile();
    /// Poses the scene at the layer's frame when that has changed, when the full mesh is out of date, or when forced;
    /// `previewOnly` refreshes only the light preview.
    void UpdateZelkoScene(bool force, bool previewOnly);
    /// Writes the override channels into the scene: their values at this frame, or all their keys.
    void UpdateZelkoParameters(bool allKeys);
    /// The index of the part with these names, which is added when there is none.
    int CreateZelkoActorGroup(const char* figure, const char* internal, const char* external);
    /// Connected to the scene; null out of range.
    ZelkoActorGroup* GetZelkoActorGroup(int index);
    int CountZelkoActorGroups() const { return int(fActorGroups.size()); }
    /// The override channels of all parts, in order.
    int CountOverrideZelkoParms();
    AnimChannel* GetOverrideZelkoParm(int index);
    /// The scene frame of a document frame, unclamped.
    int ZelkoFrame(int docFrame);
    void SetSelectedZelkoActorGroup(int index) { fSelectedActorGroup = index; }
    /// Selects the whole-figure part of the figure, or none.
    void SelectZelkoBody(const char* figureName);
    int SelectedZelkoActorGroup() const { return fSelectedActorGroup; }
    /// The light geometry of a figure scene; null without one.
    M_Mesh3D* PreviewMesh() const { return fPreviewMesh.get(); }
    /// The edge width of the figures' materials: one pixel at the document's height.
    float FigureEdgeWidth() const;
    /// Serialises every use of a figure scene in the process. Never destroyed.
    static QK_Locker& ZelkoLock();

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
    void GetAllMediaUsed(QK_StringList* paths) override;
    void GatherMediaFileDescriptors(std::vector<QK_Message>* descriptors) override;
    bool MediaModifiedAtPath(const QK_Path& path) override;
    bool ReferencesMediaOutsideDir(const char* folder) override;

    Mesh3DOptions f3DOptions;
    MeshLayer* fSourceVectorLayer = nullptr;  ///< The owner, when this is the hidden model of vector art.
    int fMaxPreviewFaces = 1000000;           ///< A larger model shows its light preview while the user drags or plays.
    int fMaxInteractiveFaces = 20000;         ///< A larger model is thinned out while the user drags or plays.

protected:
    void AddKeywords(KeywordTable& table) override;

private:
    /// An override read from memory before its scene was there, which takes effect once the scene is.
    struct HeldOverride {
        QK_String fFigure;
        QK_String fInternal;
        QK_String fExternal;
        int fIndex;
        std::unique_ptr<AnimVal> fChannel;
    };

    void DrawModel(VexoDoc& doc, XGraphics& g, M_Mesh3D& mesh, bool picking, bool hurried,
                   const VexoRenderOptions* options);
    void DrawPoints(VexoDoc& doc, XGraphics& g, M_Mesh3D& mesh, const VexoRenderOptions* options);
    float ViewScale(const XGraphics& g) const;
    /// The file that the paths of the materials are relative to.
    const char* BasePath(const QK_IoStream* stream) const;
    void AddFigureKeywords(KeywordTable& table);
    bool ReadOverride(QK_IoStream* stream);
    void WriteOverrides(QK_IoStream* stream);
    bool WriteOverrideRecords(QK_IoStream* stream);
    bool SaveZelkoScene();
    void ApplyHeldOverrides();
    void VisitMaterialMedia(const MediaVisitor& visit);
    bool HasFigureSource() const;
    /// Forgets the scene, its parts and their overrides.
    void DisposeZelkoScene();
    bool StartZelkoUniverse();
    bool ReadZelkoScene();
    void BuildZelkoMeshes();
    void FitSceneAtRest();
    void PlaceSceneInBox(M_Mesh3D& mesh) const;
    void AddBodyGroups();
    int SceneFrame(int layerFrame) const;
    void RunGeometryPass(M_Mesh3D& mesh, bool update, bool preview);

    M_Mesh3D fMesh;
    float fEdgeOffset = 0.05f;
    QK_Path fSourceMesh;
    int fPickedFace = -1;

    long long fSourceModDate = 0;  ///< Of the figure file, in seconds since 1970, when it was last read or written.
    std::unique_ptr<ZlkUniverse> fZelkoUniverse;
    std::unique_ptr<ZlkScene> fZelkoScene;
    std::string fFigureReadError;
    std::vector<std::unique_ptr<ZelkoActorGroup>> fActorGroups;
    std::unique_ptr<M_Mesh3D> fPreviewMesh;
    std::vector<HeldOverride> fHeldOverrides;
    QK_Vector3 fSceneOffset;  ///< With the scale, puts the scene at rest into a unit box about the origin.
    float fSceneScale = 1;
    int fLastSceneFrame = 0;
    bool fMeshPosed = false;        ///< `fMesh` holds the pose of `fLastSceneFrame`.
    bool fSlowSceneUpdate = false;  ///< Posing the full mesh took longer than a frame of the edit view.
    int fSelectedActorGroup = -1;
};
