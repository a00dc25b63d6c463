#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/camera_transform.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "engine/story/stop_points.h"

namespace {

constexpr float kShortestTravelSeconds = 0.5f;
constexpr float kLongestTravelSeconds = 2;
/// Layers out of focus are not dimmed to this or more.
constexpr float kFullOpacity = 0.999999f;

int Later(int frame, int frames) {
    return SaturateToInt(int64_t{frame} + frames);
}

bool TakesPart(const VexoLayer& layer) {
    return layer.LayerType() != LT_AUDIO && !PlixUtils::IsImmuneToAutoCamera(&layer);
}

QK_Vector3 EyeFor(VexoLayer& layer) {
    return PlixUtils::LayerBoundsWithTransformNoCamera(&layer, 0).Center() + QK_Vector3(0, 0, VexoDoc::kDefaultCameraZ);
}

/// Keys the camera from one layer of a page to the next.
class CameraTour {
public:
    CameraTour(VexoDoc& doc, const PlixAutoCameraSettings& settings)
        : fDoc(doc),
          fSettings(settings),
          fDimmedOpacity(doc.Layer(0)->Metadata()->GetOr(kAutomaticPanelOpacityKey, kDefaultAutomaticPanelOpacity)),
          fShortestTravel(RoundToInt(doc.Fps() * kShortestTravelSeconds)),
          fLongestTravel(RoundToInt(doc.Fps() * kLongestTravelSeconds)) {}

    void Run(LayerSpan layers, int frame) {
        for (auto layer = layers.begin(); layer != layers.end(); ++layer) {
            if (!IsVisited(**layer))
                continue;
            const QK_Vector3 eye = EyeFor(**layer);
            frame = Visit(**layer, eye, frame);
            const auto next =
                std::find_if(layer + 1, layers.end(), [](const auto& other) { return TakesPart(*other); });
            if (next != layers.end())
                frame = Later(frame, TravelFrames(eye, EyeFor(**next)));
        }
    }

private:
    bool IsVisited(const VexoLayer& layer) const {
        const bool selected = &layer == fDoc.SelLayer() || layer.SecondarySelection();
        return TakesPart(layer) && !layer.IsImmuneToCamera() && (selected || !fSettings.fSelectedOnly) &&
               (layer.IsEditOnly() || !fSettings.fTargetsOnly);
    }

    /// A layer with nothing to frame is given the usual view, two units high.
    float ZoomFor(VexoLayer& layer) const {
        const QK_BBox bounds = PlixUtils::LayerBounds(&layer);
        const float fitted = std::max(bounds.Extent().y, bounds.Extent().x / fDoc.AspectRatio());
        const float height =
            bounds.IsEmpty() ? 2 : fitted * std::abs(layer.fScale.GetValue(0).y) * fSettings.fFrameMargin;
        const float angle = 2 * std::atan2(height / 2, VexoDoc::kDefaultCameraZ);
        return kDefaultFieldOfView / std::clamp(angle, kNarrowestFieldOfView, kWidestFieldOfView);
    }

    /// Returns the frame at which the camera may move on.
    int Visit(VexoLayer& layer, QK_Vector3 eye, int frame) {
        const float zoom = ZoomFor(layer);
        layer.SetTimingOffset(SaturateToInt(-int64_t{frame}));
        fDoc.fCameraTrack.SetValue(frame, eye);
        fDoc.fCameraRoll.SetValue(frame, -layer.fRotationZ.GetValue(0));
        fDoc.fCameraZoom.SetValue(frame, zoom);

        const int duration = PlixUtils::LayerDuration(&layer, true);
        if (fDimmedOpacity < kFullOpacity && !layer.IsEditOnly())
            DimAround(layer.fAlpha, duration);
        SetHolds(PageCameraChannels(fDoc), frame, duration);

        const int end = Later(frame, duration);
        if (fSettings.fPausePoints) {
            // A key at the current frame takes the cached values.
            for (AnimChannel* channel : PageCameraChannels(fDoc))
                channel->SetCurFrame(fDoc.CurFrame());
            PlixUtils::SetCameraPausePoint(&fDoc, end);
        }
        return end;
    }

    /// The layer fades in while the camera comes, and out while it leaves.
    void DimAround(AnimVal& alpha, int duration) const {
        alpha.Clear(0);
        alpha.SetValue(-fShortestTravel, fDimmedOpacity);
        alpha.SetValue(0, 1);
        alpha.SetValue(duration, 1);
        alpha.SetValue(Later(duration, fShortestTravel), fDimmedOpacity);
    }

    int TravelFrames(QK_Vector3 from, QK_Vector3 to) const {
        const int frames = RoundToInt((to - from).Mag() / fSettings.fTravelSpeed * fDoc.Fps());
        return std::min(std::max(frames, fShortestTravel), fLongestTravel);
    }

    VexoDoc& fDoc;
    const PlixAutoCameraSettings& fSettings;
    const float fDimmedOpacity;
    const int fShortestTravel;
    const int fLongestTravel;
};

}  // namespace

void PlixUtils::AutoCamera(VexoDoc* doc, VexoLayer* page, const PlixAutoCameraSettings& settings, int startFrame) {
    if (!IsPlixDocument(doc) || !IsPage(page))
        return;
    if (IsPageInPresentationMode(page)) {
        for (AnimChannel* channel : PageCameraChannels(*doc))
            channel->Clear(0);
    }
    CameraTour(*doc, settings).Run(page->Children(), startFrame);
    doc->ClearCameraKeyCount();
}
