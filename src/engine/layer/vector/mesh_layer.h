#pragma once

#include <mutex>

#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/mesh3d/mesh3d_options.h"
#include "engine/layer/vector/curve_bend.h"
#include "engine/mesh/m_mesh.h"

class MeshRendering;
struct DrawContext;
struct ShapeRequest;

/// How a vector layer's shapes become a 3D model.
enum Vector3DMode : int { VECTOR3D_NONE = 0, VECTOR3D_EXTRUDE = 1, VECTOR3D_LATHE = 2, VECTOR3D_INFLATE = 3 };

enum FillAndStrokeDisplayMode : int { kShowFillsOnly = 0, kShowStrokesOnly = 1, kShowFillsAndStrokes = 2 };

/// A layer of vector art: one mesh, whose points follow their keys, the bones and perhaps a curve.
class MeshLayer : public VexoLayer {
public:
    MeshLayer();
    ~MeshLayer() override;

    // The drawing (mesh_layer.cpp)

    int LayerType() const override { return LT_VECTOR; }
    M_Mesh* Mesh() { return &fMesh; }
    M_Mesh* VectorMesh() const override { return const_cast<M_Mesh*>(&fMesh); }

    /// Makes a shape of the selected segments and returns its index, or -1. A fill needs a closed outline.
    int CreateShape(ShapeRequest request);
    /// Whether each contour of the shape ends where it starts.
    bool IsShapeClosed(M_Shape* shape);
    /// Whether a point of the shape follows one single bone.
    bool IsShapeStaticBound(M_Shape* shape) const;
    /// Whether the layer is the first child of a panel, which gives the panel its outline.
    bool IsPanelMask() const;

    int FillAndStrokeDisplay() const { return fFillAndStrokeDisplay; }
    void SetFillAndStrokeDisplay(int display) { fFillAndStrokeDisplay = display; }

    /// Whether the layer is flat art that never changes.
    bool OptimizedForSWF() override;
    /// Whether, in the edit view as it is now, a picture of the layer could stand in for it.
    bool OptimizedForGPU();

    // Frames, bones and bending (mesh_layer_frame.cpp, mesh_layer_bending.cpp)

    void SetCurFrame(int docFrame) override;
    void PrefetchFrameData() const override;
    /// Of the keyed positions, before bones, with room for the strokes.
    QK_BBox Bounds(int docFrame) override;
    void DeleteParentBone(int deletedID) override;

    /// Bends the points along the followed curve, if the layer is set to; tells whether it is.
    bool BendWithCurve();
    bool IsBendingWithCurve() const { return fBendingWithCurve; }
    bool PrepareToBendWithCurve();
    /// Where the bend last prepared takes a point of the layer's space.
    QK_Vector2 BendPointWithCurve(const QK_Vector2& point);

    // Channels (mesh_layer_channels.cpp)

    ChannelGroups Groups() const override;
    /// With `visibleOnly`, hidden points are left out. In a very large mesh they are not, and the rows that would need
    /// a walk over it count as empty.
    void GetChannelInfo(int index, VexoLayerChannel* info, bool visibleOnly = false) override;
    AnimChannel* Channel(int index, int sub, VexoDoc* doc, bool visibleOnly = false) override;

    // The edit view (mesh_layer_draw.cpp, mesh_layer_construction.cpp)

    void DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* scratch, VexoLayerDrawMode* mode, VexoLayer* current,
                VexoDrawStatus* status, VexoRenderOptions* options) override;
    // The parts of DrawMe, in the layer's space.
    void DrawShapes(const DrawContext& context);
    /// Draws the shapes as one picture laid down at the layer's opacity; false, having drawn nothing, where it does
    /// not.
    bool DrawShapesApart(const DrawContext& context);
    /// `highlight` draws the translucent overlay of a selected shape.
    void DrawShape(int index, const DrawContext& context, bool highlight);
    void DrawCurves(const DrawContext& context);
    void DrawPoints(const DrawContext& context);
    void ReleaseGPUTextures() override;

    // Rendering (mesh_layer_render.cpp): one pass for each shape. Passes that follow each other share their
    // preparation, so the layer must not change between them. The pixels of `g`'s own image are left alone.

    int CountRenderPasses() override;
    void RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                  VexoRenderOptions* options) override;
    bool ReportsTouchedPixels() const override { return !Is3DType() && !f3DLayer; }

    // The 3D form (mesh_layer_3d.cpp)

    bool Is3DType() const override { return f3DMode != VECTOR3D_NONE; }
    /// The hidden layer that shows the model in place of the shapes; null while there is none.
    VexoLayer* Get3DLayer() const { return f3DLayer.get(); }
    /// Call after changing f3DMode or f3DOptions: the model of art that stands still is otherwise kept.
    void Purge3DLayer();
    /// Called before each drawing and rendering, to bring that layer up to date.
    void Update3D(bool render, const QK_image* scratch);
    /// The model's too, at render quality, which reaches beyond the art where a lathe spins it or a slab stands out
    /// towards the eye.
    QK_BBox DrawnBounds(int docFrame) override;

    // Physics (mesh_layer_physics.cpp)

    /// One body, made of the triangles of the filled shapes.
    void BuildPhysicsBodies(int frame, PhysicsWorld* world, int& category, int& group) override;
    /// Shows those triangles, for debugging. The context holds the layer's transform.
    void DrawPhysics(VexoDoc* doc, XGraphics* g);

    // Files (mesh_layer_io.cpp)

    using VexoLayer::Load;
    bool Load(QK_IoStream* stream) override;
    void Save(QK_IoStream* stream) override;
    void Save(VexoDocWriter& writer) override;
    void RelinkLayerReferences(GroupLayer* group) override;
    bool SupportsExportType(VexoExportType type) override;

    // Outside files (mesh_layer_media.cpp). A texture's red scales the opacity of all fills, or of all strokes.

    const char* FillTexture(QK_SecureAccess** access = nullptr) const;
    const char* LineTexture(QK_SecureAccess** access = nullptr) const;
    void SetFillTexture(const char* path) { SetTexture(fFillTexture, path); }
    void SetLineTexture(const char* path) { SetTexture(fLineTexture, path); }
    /// That red as an 8-bit image, read on first use; null when there is none.
    const QK_image* FillTextureImage() { return fFillTexture.Image(); }
    const QK_image* LineTextureImage() { return fLineTexture.Image(); }
    bool HasTextures() const { return !fFillTexture.fPath.IsEmpty() || !fLineTexture.fPath.IsEmpty(); }

    void VisitMedia(const MediaVisitor& visit) override;
    void GetAllMediaUsed(QK_StringList* paths) override;
    bool GatherMediaFiles(const char* folder, const char* skipFolder) override;
    void GatherMediaFileDescriptors(std::vector<QK_Message>* descriptors) override;
    bool IsMissingMedia() override;
    void BuildMissingMediaList(QK_StringList* names) override;
    bool MediaModifiedAtPath(const QK_Path& path) override;
    bool ReferencesMediaOutsideDir(const char* folder) override;
    void GetBrushesUsed(QK_StringList* names) override;

    M_Mesh fMesh;

    // The hand-drawn look. Sizes are in document heights.
    bool fNoisyShapes = false;
    bool fNoisyLines = false;
    bool fAnimatedNoise = false;
    bool fExtraSketchy = false;  ///< Thin noisy lines vary in width and have gaps.
    float fNoiseAmp = 1.0f / 81;
    float fNoiseScale = 8.0f / 81;
    int fNoiseInterval = 1;  ///< Frames for which animated noise stays the same.
    int fExtraLines = 0;     ///< How often a noisy line is drawn again.

    bool fGapFilling;
    bool fExcludeLinesFromMask = false;
    int f3DMode = VECTOR3D_NONE;
    Mesh3DOptions f3DOptions;
    /// When set, the art is placed by that layer's transform. The text layer that owns this mesh, so never stale.
    VexoLayer* fHostLayer = nullptr;

    /// Whether any of its points moves or changes between keys.
    bool HasAnimatedArt();

protected:
    void AddKeywords(KeywordTable& table) override;

private:
    friend class HeldBonePose;
    friend class RestPosePreview;

    enum class Verdict { Unknown, Yes, No };

    struct Texture {
        const QK_image* Image();

        QK_Path fPath;
        QK_BaseImage fRed;
        bool fTried = false;  ///< To read the file.
    };

    bool IsStillFlatArt();
    bool IsModelCurrent(bool render);
    bool IsInInterpolatingSwitch() const;
    void EvaluateMesh(int layerFrame);
    /// Brings the layer to the frame and its points to their keys there, and with `followBones` the bones move them.
    void PlacePoints(int docFrame, bool followBones);
    void FollowBones(int docFrame);
    /// Smooth binding weighs the bones at the points' places at frame 0, or with `fromSaved` at their `fTempPos`.
    void DeformPoints(M_Skeleton& skeleton, bool fromSaved);
    /// Null unless the layer is set to bend, and the curve still exists.
    M_Curve* CurveToBendWith();
    void DrawSelection(const DrawContext& context);
    void DrawEditingAids(const DrawContext& context, const VexoLayer* current);
    int CountMarkedPoints(const DrawContext& context);
    void SetTexture(Texture& texture, const char* path);
    const char* ReferencePath(QK_IoStream* stream) const;

    Texture fFillTexture;
    Texture fLineTexture;
    int fFillAndStrokeDisplay = kShowFillsAndStrokes;
    CurveBend fBend;
    bool fBendingWithCurve = false;
    bool fSmartBonesBlended = false;
    Verdict fSWFState = Verdict::Unknown;
    Verdict fGPUState = Verdict::Unknown;
    unsigned fShapeDrawMode;                    ///< As of the last DrawShapes.
    std::optional<int> fFreehandBasePoints;     ///< The point count when the present freehand stroke began.
    std::unique_ptr<MeshRendering> fRendering;  ///< Between the first and the last pass.
    bool fInRender = false;
    std::unique_ptr<VexoLayer> f3DLayer;
    std::recursive_mutex f3DMutex;  ///< Held while the model is built or drawn.
    // As of the last time that the model was built.
    int f3DBuiltMode = VECTOR3D_NONE;
    int f3DShapeCount = 0;
    bool f3DBuiltForRender = false;
};
