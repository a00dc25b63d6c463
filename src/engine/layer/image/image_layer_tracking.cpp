/*
 * Offers an image layer's tracking points as animation channels, and adds, deletes and restarts
 * them. Both channel groups find a point through PointsOf, which builds its list afresh on each
 * call, so a sub-channel number is a position in the present list and not a lasting identity. The
 * layer owns the points; other code gets plain pointers.
 */
#include "base/hooks.h"
#include "base/text/app_strings.h"
#include "engine/layer/image/image_layer.h"
#include "engine/layer/image/tracking_point.h"
#include "media/movie/qk_movie_reader.h"

namespace {

// The order is that of fTrackingPoints. With points 1 and 3 of four selected, the selected list is
// {1, 3}, so its sub-channel 1 is point 3, and a change of selection renumbers it. The layer must
// be an ImageLayer, as the cast does not check.
template <bool kSelectedOnly>
std::vector<TrackingPoint*> PointsOf(VexoLayer& layer) {
    const auto& image = static_cast<ImageLayer&>(layer);
    std::vector<TrackingPoint*> points;
    for (int i = 0; i < image.CountTrackingPoints(); ++i) {
        if (!kSelectedOnly || image.GetTrackingPoint(i)->fSelected)
            points.push_back(image.GetTrackingPoint(i));
    }
    return points;
}

template <bool kSelectedOnly>
constexpr ChannelGroup PointGroup(int id, const char* icon, const char* name, unsigned flags) {
    // The choice of points is a template parameter, so the lambdas need no captures. `sub` has to
    // be below the count that the last lambda gives for the same layer.
    return {id,
            icon,
            name,
            [](VexoLayer& layer, int sub, VexoDoc*) -> AnimChannel* {
                return &PointsOf<kSelectedOnly>(layer)[sub]->fAnimPos;
            },
            flags,
            [](VexoLayer& layer) { return int(PointsOf<kSelectedOnly>(layer).size()); }};
}

constexpr ChannelGroup kGroups[] = {
    PointGroup<false>(CHANNEL_TRACKING_POINT, "channel_tracking_point",
                      "/Animation/Channels/MotionTracking=Motion Tracking", ChannelGroup::kNoCurve),
    PointGroup<true>(CHANNEL_TRACKING_POINT_SEL, "channel_tracking_point_sel",
                     "/Animation/Channels/SelectedTrackingPoint=Selected Tracking Point",
                     ChannelGroup::kSelectionBased),
};

}  // namespace

ChannelGroups ImageLayer::Groups() const {
    // Built on the first call and shared by all image layers, so nothing that depends on one layer
    // may go into it.
    static const std::vector<ChannelGroup> groups = AfterMarkers(kGroups, AudioLayer::Groups());
    return groups;
}

void ImageLayer::GetChannelInfo(int index, VexoLayerChannel* info, bool visibleOnly) {
    AudioLayer::GetChannelInfo(index, info, visibleOnly);
    // Has to follow the base class's call, whose count it replaces.
    if (info->channelID == CHANNEL_TRACKING_POINT_SEL && info->noAllChannelsCount)
        info->subChannelCount = 0;
}

TrackingPoint* ImageLayer::GetTrackingPoint(int index) const {
    return CheckIndex(index, CountTrackingPoints(), "ImageLayer:GetTrackingPoint") ? fTrackingPoints[index].get()
                                                                                   : nullptr;
}

TrackingPoint* ImageLayer::AddTrackingPoint(QK_Vector2 position, int docFrame) {
    if (!fImage.IsValid())
        return nullptr;
    ShowCurrentMovieFrame();

    const int frame = DocToLayerFrame(docFrame);
    // The point joins the list before it is named, so the count includes it and the first one gets
    // number 1.
    TrackingPoint& point = *fTrackingPoints.emplace_back(std::make_unique<TrackingPoint>(frame));
    if (fMovieReader)
        point.fLastFrame = fMovieReader->GetNumFrames();
    // The position is also set at frame 0, so the track has a value from the layer's start and not
    // just from the frame where the point was placed.
    point.fAnimPos.SetValue(frame, position);
    point.fAnimPos.SetValue(0, position);
    point.SetCurFrame(frame);
    point.SetName(QK_String::StringWithFormat("%s%d", AppString("/Layers/ImageLayer/TrackPoint=TrackPoint "),
                                              CountTrackingPoints()));
    point.BeginTracking(frame, fImage);
    return &point;
}

void ImageLayer::DeleteSelectedTrackingPoints() {
    // Erasing destroys the points, so pointers to them got earlier from GetTrackingPoint or
    // AddTrackingPoint must be dropped.
    std::erase_if(fTrackingPoints, [](const auto& point) { return point->fSelected; });
}

void ImageLayer::StartTracking(TrackingPoint* point) {
    if (!point || !fImage.IsValid())
        return;
    point->BeginTracking(fCurFrame, fImage);
    // Added in 64 bits and then clamped, so that a late start frame cannot overflow an int.
    point->fLastFrame = SaturateToInt(int64_t{point->StartFrame()} + TrackingPoint::kEndlessFrames);
}
