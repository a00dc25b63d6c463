/*
 * Builds and tears down a document, moves it to a frame, and converts between frame numbers and
 * time codes. Setting a frame stores it, then evaluates the camera, the styles and the layers in
 * turn, sorts the layers by depth, and only then tells listeners. The time code conversions and
 * the frame rate they share leave the current frame alone.
 */
#include "engine/document/vexo_doc.h"

#include <algorithm>

#include "base/message/qk_notification_center.h"
#include "base/text/number_text.h"
#include "engine/document/document_snapshot.h"
#include "engine/document/eye_orders.h"
#include "engine/document/layer_comp.h"
#include "engine/document/layer_numbers.h"
#include "engine/engine_destruction_hook.h"
#include "engine/io/file_version.h"
#include "engine/layer/group/group_layer.h"
#include "engine/style/m_style.h"
#include "engine/style/selected_style.h"

namespace {

constexpr int kSecondsPerMinute = 60;
constexpr int kSecondsPerHour = 3600;

}  // namespace

VexoDoc::VexoDoc()
    : fVersion(gProjFileVersion),
      fRootGroup(std::make_unique<GroupLayer>()),
      fLayerNumbers(std::make_unique<LayerNumbers>(*fRootGroup)) {
    fRootGroup->SetDoc(this);
    // The key at the base frame becomes the first one, and none is left at 0, where it would count
    // as a marker.
    fTimelineMarkers.SetValue(VexoLayer::kMarkerBaseFrame, "");
    fTimelineMarkers.DeleteKey(0);
}

VexoDoc::VexoDoc(QK_IoStream* stream) : VexoDoc() {
    // The delegated constructor has finished by now, so loading finds the root group and the
    // defaults in place.
    VexoDoc::Load(stream);
}

VexoDoc::~VexoDoc() {
    ReportDestruction(this);
    // The selected style is a global and may belong to another document, which then keeps its
    // selection.
    if (IsValidStyle(gSelectedStyle))
        gSelectedStyle = nullptr;
    // Layers go first, while they can still ask the document about itself and use its styles.
    fSelLayer = nullptr;
    // These are bare pointers to the layers that the loop takes away.
    fDepthSortedLayers.clear();
    while (CountLayers() > 0)
        fRootGroup->RemoveLayer(Layers().back().get(), false);
}

const char* VexoDoc::Path(QK_SecureAccess** access) const {
    if (access)
        *access = nullptr;
    return fPath;
}

void VexoDoc::SetPath(const char* path) {
    fPath = QK_Path(path);
    fName = fPath.Contains("/") ? fPath.Name() : QK_String(fPath);
}

void VexoDoc::Notify(QK_Message message) {
    message.SetPtr("VexoDoc", this);
    QK_NotificationCenter::SharedCenter()->PostNotification(message);
}

// `AnimDuration`, being const, names the same four itself, so a further channel has to go into
// both.
std::array<AnimChannel*, 4> VexoDoc::CameraChannels() {
    return {&fCameraTrack, &fCameraZoom, &fCameraRoll, &fCameraPanTilt};
}

void VexoDoc::SetCurFrame(int frame, bool notify) {
    const int oldFrame = std::exchange(fCurFrame, frame);
    for (AnimChannel* channel : CameraChannels())
        channel->SetCurFrame(frame);
    for (const auto& style : fStyles)
        style->SetCurFrame(frame);
    // By index, because a layer's script may add layers.
    for (int index = 0; index < CountLayers(); ++index) {
        // Refers to the layer itself, not to its slot in the list, which may move when a script
        // adds layers.
        VexoLayer& layer = *Layers()[index];
        VexoLayer::PrefetchAhead(Layers(), index);
        if (layer.IsVisible() && !layer.IsRenderOnly())
            layer.SetCurFrame(frame);
    }
    DepthSort();
    // `Refresh` passes the present frame, so it evaluates everything again without an
    // announcement.
    if (notify && frame != oldFrame)
        Notify(QK_Message(NOTIFY_FRAME_CHANGED));
}

int VexoDoc::AnimDuration() const {
    int duration = std::max(
        {0, fCameraTrack.Duration(), fCameraZoom.Duration(), fCameraRoll.Duration(), fCameraPanTilt.Duration()});
    for (const auto& layer : Layers())
        duration = std::max(duration, layer->AnimDuration());
    return duration;
}

void VexoDoc::FrameToSMPTE(int frame, QK_String& text) const {
    const auto framesAfter = [&](long long seconds) { return 0LL + frame - RoundToInt(double(seconds) * fFps); };
    // Rounds to the nearest second, then steps back if that second begins after the frame. At 30
    // fps, frame 50 gives 2, which begins at 60, so it becomes 1 second and 20 frames.
    long long seconds = RoundToInt(frame / double{fFps});
    if (framesAfter(seconds) < 0)
        --seconds;
    const long long frames = framesAfter(seconds);

    long long hours = 0;
    long long minutes = seconds / kSecondsPerMinute;
    if (seconds >= kSecondsPerMinute) {
        hours = seconds / kSecondsPerHour;
        minutes = seconds % kSecondsPerHour / kSecondsPerMinute;
        seconds %= kSecondsPerMinute;
    }
    text = QK_String::StringWithFormat("%02lld:%02lld:%02lld:%02lld", hours, minutes, seconds, frames);
}

void VexoDoc::SMPTEToFrame(const char* text, int& frame) const {
    constexpr int kMostFields = 4;
    QK_String spaced = text;
    spaced.ReplaceChar(':', ' ');
    NumberScanner scanner(spaced.View());

    // The field read last counts frames; those before it make up the seconds.
    double seconds = 0;
    int last = 0;
    int fields = 0;
    for (int next = 0; fields < kMostFields && scanner.Read(&next); ++fields) {
        // Each new field pushes the one before it into the seconds: "1:02:03:04" gives 1, 62, then
        // 3723 seconds, with 4 left as frames. At 30 fps that is frame 111694.
        seconds = seconds * kSecondsPerMinute + last;
        last = next;
    }
    // A negative last field is itself the result, whatever fields precede it.
    if (fields == 0)
        frame = -1;
    else
        frame = last < 0 ? last : RoundToInt(seconds * fFps + last);
}

void VexoDoc::GetShape(int* width, int* height) const {
    *width = fWidth;
    *height = fHeight;
}

void VexoDoc::SetShape(int width, int height) {
    fWidth = width;
    fHeight = height;
}

bool VexoDoc::GetDepthOfField(float* distance, float* range, float* blur) const {
    *distance = fDofDistance;
    *range = fDofRange;
    *blur = fDofBlur;
    return fDofEnabled;
}

void VexoDoc::SetDepthOfField(bool on, float distance, float range, float blur) {
    fDofEnabled = on;
    fDofDistance = distance;
    fDofRange = range;
    fDofBlur = blur;
}
