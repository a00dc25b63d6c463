#pragma once

#include "engine/layer/base/vexo_layer.h"

class CoverageMask;
class MeshLayer;
struct LayerDrawCall;

/// Draws the outlines of a vector layer a second time, inside a small circle and at the patch's own place in the
/// stacking order, leaving out what the target's fills cover.
class PatchLayer : public VexoLayer {
public:
    static constexpr float kRadius = 0.1f;

    PatchLayer();
    ~PatchLayer() override;

    int LayerType() const override { return LT_PATCH; }
    /// Made from the target's.
    const char* Name() const override;

    /// Null when there is none, or it has left the document.
    VexoLayer* TargetLayer() const;
    /// Anything but a vector layer or null is ignored.
    void SetTargetLayer(VexoLayer* layer);
    /// Finds the target by what the file said of it.
    void UpdateTargetLayer() const;

    void SetCurFrame(int docFrame) override;
    QK_BBox Bounds(int frame) override;
    void DrawMe(VexoDoc* doc, XGraphics* g, const QK_image* target, VexoLayerDrawMode* mode, VexoLayer* current,
                VexoDrawStatus* status, VexoRenderOptions* options) override;
    int CountRenderPasses() override { return 3; }
    void RenderMe(VexoDoc* doc, XGraphics* g, const QK_image* target, const QK_image* scratch, int pass,
                  VexoRenderOptions* options) override;
    bool ReportsTouchedPixels() const override { return true; }

    using VexoLayer::Load;
    bool Load(QK_IoStream* stream) override;
    void Save(QK_IoStream* stream) override;
    void Save(VexoDocWriter& writer) override;
    void RelinkLayerReferences(GroupLayer* group) override;

protected:
    void AddKeywords(KeywordTable& table) override;

private:
    VexoLayer* StoredTarget() const;
    void StoreTarget();
    MeshLayer* VectorTarget() const;
    int BoneToFollow(const VexoLayer& target) const;
    void DrawThroughMask(MeshLayer& target, const LayerDrawCall& call);
    void RenderCircle(const RenderContext& context);
    void RenderTarget(MeshLayer& target, bool outlines, const RenderContext& context);

    // As files name the target: by a UUID, or else by its index among the patch's siblings. Finding the target gives
    // the UUID, which tells it from a layer that is later given its memory.
    mutable QK_String fTargetUUID;
    int fTargetID = -1;
    bool fLegacyTargetID = false;  ///< The number is an absolute layer ID.

    // Worked out on demand.
    mutable VexoLayer* fTarget = nullptr;
    mutable const VexoLayer* fLastParent = nullptr;  ///< Compared, never followed: tells that the patch has moved.
    mutable QK_String fShownName;

    std::unique_ptr<CoverageMask> fMask;  ///< From the first render pass to the last.
};
