#include "engine/render/render_to_image.h"

#include <algorithm>
#include <cmath>
#include <functional>

#include "base/result_codes.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/layer/base/vexo_render_options.h"
#include "engine/render/vexo_render_mgr.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_image_ops.h"

namespace {

constexpr int kEmptyPictureSide = 8;
constexpr float kShortestLayerSide = 128;
/// Raising a thin layer's short side stops here: a long line of text would otherwise ask for a picture of gigabytes,
/// which fails, and the layer falls back to drawing all its outlines on every redraw.
constexpr float kLongestRaisedSide = 16384;

/// Changes that last for one picture. They are taken back in reverse order.
class TemporaryChanges {
public:
    TemporaryChanges() = default;
    TemporaryChanges(const TemporaryChanges&) = delete;
    TemporaryChanges& operator=(const TemporaryChanges&) = delete;
    ~TemporaryChanges() {
        std::for_each(fUndo.rbegin(), fUndo.rend(), [](const auto& undo) { undo(); });
    }

    void Afterwards(std::function<void()> undo) { fUndo.push_back(std::move(undo)); }

    template <class T>
    void Set(T& variable, std::type_identity_t<T> value) {
        Afterwards([&variable, saved = std::exchange(variable, std::move(value))] { variable = saved; });
    }

    /// Shows the document as it is, whatever the edit view's mode.
    void LookPlainlyAt(VexoDoc& doc) {
        if (VexoGlobals::IsEditedDocument(&doc))
            Set(VexoGlobals::PlixViewMode, 0);
        Afterwards([&doc, frame = doc.CurFrame()] {
            if (doc.CurFrame() != frame)
                doc.SetCurFrame(frame, false);
        });
    }

private:
    std::vector<std::function<void()>> fUndo;
};

QK_Vector2 SizeWithLongSide(int longSide, float aspect) {
    return aspect > 1 ? QK_Vector2(1, 1 / aspect) * float(longSide) : QK_Vector2(aspect, 1) * float(longSide);
}

/// Makes the image, and renders the frame that the document is at.
int RenderPicture(VexoRenderOptions& options, QK_BaseImage* image, QK_Vector2 size) {
    if (const int result = image->Initialize(RoundToInt(size.x), RoundToInt(size.y), 32))
        return result;
    QK_BaseImage supersampleImage;
    options.fImage = image;
    options.fSupersampleImage = &supersampleImage;
    options.fExtraSmooth = !options.fFastRender;
    options.fStartFrame = options.fEndFrame = options.fDoc->CurFrame();

    VexoRenderMgr manager;
    manager.SetOptions(&options);
    while (manager.Tick()) {
    }
    return manager.Failed() ? kResultNoMemory : kResultOk;
}

void ResetTransform(VexoLayer& layer, TemporaryChanges& changes) {
    changes.Set(layer.fTranslation, {});
    changes.Set(layer.fScale, AnimVec3(QK_Vector3(1, 1, 1)));
    changes.Set(layer.fShear, {});
    for (AnimVal* rotation : {&layer.fRotationX, &layer.fRotationY, &layer.fRotationZ})
        changes.Set(*rotation, {});
    for (AnimBool* flip : {&layer.fFlipH, &layer.fFlipV})
        changes.Set(*flip, {});
    changes.Set(layer.fAlpha, AnimVal(1));

    // A steady blur is part of the picture; a changing one is left to whoever shows it.
    bool blurChanges = false;
    for (int id = 0; id < layer.fBlur.CountKeys(); ++id)
        blurChanges |= layer.fBlur.GetValueByID(id) != layer.fBlur.GetValue(0);
    if (blurChanges)
        changes.Set(layer.fBlur, {});
}

void Detach(VexoLayer& layer, TemporaryChanges& changes) {
    changes.Afterwards([&layer, parent = layer.Parent(), immune = layer.IsImmuneToCamera()] {
        layer.SetParent(parent);
        layer.SetImmuneToCamera(immune);
    });
    changes.Set(layer.fPhysicsBody, nullptr);
    // Alone, the layer keeps the time of those that held it: a frame of the document shows it as it is there.
    const int total = layer.TotalTimingOffset();
    const int own = layer.TimingOffset();
    layer.SetParent(nullptr);
    layer.SetImmuneToCamera(false);
    if (total != own) {
        changes.Afterwards([&layer, own] { layer.SetTimingOffset(own); });
        layer.SetTimingOffset(total);
    }
}

void AimCamera(VexoDoc& doc, const QK_BBox& bounds, TemporaryChanges& changes) {
    // The camera's view widens no further than kWidestFieldOfView, so a box too tall for that at the usual distance
    // (large text, say) is seen from further back; else it would fill the picture with its middle alone.
    const float halfHeight = bounds.Extent().y / 2;
    const float fieldOfView = std::min(2 * std::atan2(halfHeight, VexoDoc::kDefaultCameraZ), kWidestFieldOfView);
    const float distance = std::max(VexoDoc::kDefaultCameraZ, halfHeight / std::tan(fieldOfView / 2));
    changes.Set(doc.fCameraTrack, AnimVec3(QK_Vector3(bounds.Center2D(), distance)));
    // With 3D off the camera's zoom is the scale from the page to the picture, whose half height is a unit.
    const float zoom = doc.Allow3D() ? kDefaultFieldOfView / fieldOfView : 1 / std::max(halfHeight, kEpsilon);
    changes.Set(doc.fCameraZoom, AnimVal(zoom));
    changes.Set(doc.fCameraRoll, {});
    changes.Set(doc.fCameraPanTilt, {});
}

}  // namespace

int RenderSingleFrameToImage(VexoDoc* doc, int frame, QK_BaseImage* image, int longSide, bool quickRender) {
    TemporaryChanges changes;
    changes.LookPlainlyAt(*doc);
    VexoRenderMgr::BringDocumentToFrame(*doc, frame, false);

    VexoRenderOptions options;
    options.fDoc = doc;
    options.fFastRender = quickRender;
    return RenderPicture(options, image, SizeWithLongSide(longSide, doc->AspectRatio()));
}

int RenderSingleLayerToImage(VexoLayer* layer, int frame, QK_BaseImage* image, int longSide, bool resetTransform,
                             bool frameCamera, float aspect, bool quickWithBackground) {
    if (!layer->Doc())
        return kResultBadArgument;
    VexoDoc& doc = *layer->Doc();
    TemporaryChanges changes;
    changes.Afterwards([layer, shown = layer->CurDocFrame()] { layer->SetCurFrame(shown); });
    changes.LookPlainlyAt(doc);
    if (doc.CurFrame() != frame)
        doc.SetCurFrame(frame, false);

    const bool isPanel = PlixUtils::IsPanel(layer);
    QK_BBox bounds = isPanel ? PlixUtils::PanelBounds(layer) : QK_BBox();
    if (resetTransform)
        ResetTransform(*layer, changes);
    Detach(*layer, changes);
    layer->SetCurFrame(frame);
    if (!isPanel)
        bounds = layer->PictureBounds(frame);
    if (bounds.IsUnset()) {
        const int result = image->Initialize(kEmptyPictureSide, kEmptyPictureSide, 32);
        image->Clear({});
        return result;
    }

    QK_Matrix transform;
    layer->GetLayerTransform(frame, &transform, nullptr);
    transform.Transform(bounds);
    if (frameCamera)
        AimCamera(doc, bounds, changes);
    QK_Vector2 size = SizeWithLongSide(longSide, aspect < 0 ? bounds.Extent().x / bounds.Extent().y : aspect);
    const float raise = std::min(kShortestLayerSide / std::min(size.x, size.y), kLongestRaisedSide / float(longSide));
    size *= std::max(1.0f, raise);
    size = QK_Vector2(std::max(size.x, 1.0f), std::max(size.y, 1.0f));

    VexoRenderOptions options;
    options.fDoc = &doc;
    options.fLayer = layer;
    options.fFastRender = quickWithBackground;
    options.fTransparentBackground = options.fShapeEffects = options.fLayerEffects = !quickWithBackground;
    return RenderPicture(options, image, size);
}
