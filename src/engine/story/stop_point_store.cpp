/*
 * Writes, moves and deletes stop points, which are sets of keys at one frame spread over several
 * animation channels, for the camera and for layers. A store first reads every value at the old
 * frame, then writes each channel by a SectionWrite, and only then deletes the old keys. The `had`
 * flags say which channels had a key before the edit, and decide which of them get one now. Layers
 * that are not animatable take another path: their transform lives at frame 0, and no old keys are
 * removed.
 */
#include "engine/story/stop_point_store.h"

#include <algorithm>

#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"

namespace {

/// How one section writes its channel.
struct SectionWrite {
    int fFrom;         ///< The key whose interpolation is taken.
    int fTo;           ///< Where the value goes.
    bool fSetValue;    ///< False keeps whatever the channel has at `fTo`, key or none.
    bool fToSelected;  ///< The value also goes into every selected key.
    bool fCopyInterp;  ///< With the hold.
    int fHold;
};

// The value goes in first, because the interpolation can only be set on a key that exists. It is
// taken from `fFrom`, so the key there must not be deleted until this is done; everything but the
// hold is carried over.
template <class Channel, class Value>
void WriteSection(Channel& channel, const Value& value, const SectionWrite& write) {
    if (write.fSetValue)
        channel.SetValue(write.fTo, value);
    if (write.fToSelected)
        channel.SetValueForSelectedKeys(value);
    if (!write.fCopyInterp)
        return;
    InterpSetting interp;
    channel.GetKeyInterp(write.fFrom, interp);
    interp.hold = write.fHold;
    channel.SetKeyInterp(write.fTo, interp);  // Nothing where no key was made.
}

}  // namespace

CameraStopPointKeys CameraKeysAt(const VexoDoc& doc, int frame) {
    return {doc.fCameraTrack.HasKey(frame), doc.fCameraZoom.HasKey(frame), doc.fCameraRoll.HasKey(frame)};
}

void StoreCameraStopPoint(VexoDoc& doc, const CameraStopPointKeys& had, const CameraStopPointEdit& edit) {
    // A pause overrides the hold that was entered.
    const int hold = edit.fPause ? -1 : edit.fHold;
    // `run` decides whether the channel takes part at all. Selected keys follow only a value that
    // the user changed, so moving a stop point does not overwrite them.
    const auto section = [&](bool run, bool changed, bool setValue) {
        return SectionWrite{edit.fOldFrame, edit.fNewFrame, run && setValue, run && changed, run, hold};
    };
    // A pause or a new hold has to be kept in keys, so track and zoom then get one even if they
    // had none. If only the track had a key and just the hold changes, the zoom is keyed too, at
    // its present value.
    const bool always = edit.fPause || edit.fHoldChanged;

    // A value that the user left alone moves as it is, not as the field rounds it.
    QK_Vector3 track = doc.fCameraTrack.GetValue(edit.fOldFrame);
    if (edit.fPositionChanged) {
        // Only x and y come from the edit; z stays as it was at the old frame.
        track.x = edit.fPosition.x;
        track.y = edit.fPosition.y;
    }
    const float zoom = edit.fZoomChanged ? edit.fZoom : doc.fCameraZoom.GetValue(edit.fOldFrame);
    const float roll = edit.fRollChanged ? edit.fRoll : doc.fCameraRoll.GetValue(edit.fOldFrame);
    WriteSection(doc.fCameraTrack, track,
                 section(had.fTrack || edit.fPositionChanged || always, edit.fPositionChanged, true));
    WriteSection(doc.fCameraZoom, zoom, section(had.fZoom || edit.fZoomChanged || always, edit.fZoomChanged, true));
    // Unlike track and zoom, roll gets no key from a pause or hold alone. A key that is already at
    // the target still receives the interpolation.
    WriteSection(doc.fCameraRoll, roll,
                 section(had.fRoll || edit.fRollChanged || always, edit.fRollChanged, had.fRoll || edit.fRollChanged));

    const int now = doc.fCameraTrack.CurFrame();
    doc.fCameraZoom.SetCurFrame(now);
    doc.fCameraRoll.SetCurFrame(now);
    doc.fCameraTrack.SetCurFrame(now);
    // Without this check, an edit that stays on its frame would delete the keys just written.
    if (edit.fNewFrame != edit.fOldFrame) {
        doc.fCameraTrack.DeleteKey(edit.fOldFrame);
        doc.fCameraZoom.DeleteKey(edit.fOldFrame);
        doc.fCameraRoll.DeleteKey(edit.fOldFrame);
    }
    if (VexoLayer* page = PlixUtils::CurrentPage(&doc))
        PlixUtils::SynchronizeKeyframes(doc.CurFrame(), page);
    doc.ClearCameraKeyCount();
}

void DeleteCameraStopPoint(VexoDoc& doc, int frame, const CameraStopPointKeys& keys) {
    if (keys.fTrack)
        doc.fCameraTrack.DeleteKey(frame);
    if (keys.fZoom)
        doc.fCameraZoom.DeleteKey(frame);
    if (keys.fRoll)
        doc.fCameraRoll.DeleteKey(frame);
    doc.ClearCameraKeyCount();
}

ObjectStopPointKeys ObjectKeysAt(const VexoLayer& layer, int frame) {
    // For a layer that is not animatable the transform flags are false even if frame 0 has keys,
    // so DeleteObjectStopPoint, given these flags, leaves its transform alone.
    const bool animatable = PlixUtils::IsAnimatable(&layer);
    const int transformFrame = animatable ? frame : 0;
    return {layer.fTranslation.HasKey(transformFrame) && animatable,
            layer.fScale.HasKey(transformFrame) && animatable,
            layer.fRotationZ.HasKey(transformFrame) && animatable,
            layer.fVisibility.HasKey(frame),
            layer.fAlpha.HasKey(frame),
            layer.fBlur.HasKey(frame)};
}

void StoreObjectStopPoint(VexoDoc& doc, VexoLayer& layer, const ObjectStopPointKeys& had,
                          const ObjectStopPointEdit& edit) {
    const bool animatable = PlixUtils::IsAnimatable(&layer);
    const int transformFrame = animatable ? edit.fNewFrame : 0;
    // Take a move from 24 to 48 with stop frame 30. An animatable layer reads all values at 24 and
    // writes them at 48. Any other reads and writes its transform at 0, and visibility, blur and
    // opacity at 30.
    const int fadeFrame = animatable ? edit.fNewFrame : edit.fStopFrame;
    const bool hold = edit.fHoldChanged;
    const auto fading = [&](bool hadKey, bool changed) {
        const bool run = hadKey || changed || hold;
        return SectionWrite{edit.fOldFrame, fadeFrame, run, run && changed, run, edit.fHold};
    };
    // The transform at frame 0 of a layer that is not animatable takes the value but keeps its own
    // interpolation and hold.
    const auto moving = [&](bool hadKey, bool changed, bool setValue) {
        const bool run = hadKey || changed || hold;
        return SectionWrite{edit.fOldFrame, transformFrame,    run && setValue,
                            run && changed, run && animatable, edit.fHold};
    };

    // A value that the user left alone moves as it is, not as the field rounds it.
    const int fadeOld = animatable ? edit.fOldFrame : edit.fStopFrame;
    const int transformOld = animatable ? edit.fOldFrame : 0;
    const bool visible = edit.fVisibleChanged ? edit.fVisible : layer.fVisibility.GetValue(fadeOld);
    const float blur = edit.fBlurChanged ? edit.fBlur : layer.fBlur.GetValue(fadeOld);
    const float opacity = edit.fOpacityChanged ? edit.fOpacity : layer.fAlpha.GetValue(fadeOld);
    const QK_Vector3 position = edit.fPositionChanged ? edit.fPosition : layer.fTranslation.GetValue(transformOld);
    // The edit has no depth, so z takes the larger of the two: 0.5 by 2 gives a z of 2.
    const QK_Vector3 scale = edit.fScaleChanged
                                 ? QK_Vector3(edit.fScale.x, edit.fScale.y, std::max(edit.fScale.x, edit.fScale.y))
                                 : layer.fScale.GetValue(transformOld);
    const float angle = edit.fAngleChanged ? edit.fAngle : layer.fRotationZ.GetValue(transformOld);
    WriteSection(layer.fVisibility, visible, fading(had.fVisibility, edit.fVisibleChanged));
    WriteSection(layer.fBlur, blur, fading(had.fBlur, edit.fBlurChanged));
    WriteSection(layer.fAlpha, opacity, fading(had.fAlpha, edit.fOpacityChanged));
    WriteSection(layer.fTranslation, position, moving(had.fTranslation, edit.fPositionChanged, true));
    WriteSection(layer.fScale, scale, moving(had.fScale, edit.fScaleChanged, true));
    // As with the camera's roll, a changed hold alone makes no rotation key.
    WriteSection(layer.fRotationZ, angle,
                 moving(had.fRotation, edit.fAngleChanged, had.fRotation || edit.fAngleChanged));

    AnimChannel* const channels[] = {&layer.fVisibility,  &layer.fBlur,  &layer.fAlpha,
                                     &layer.fTranslation, &layer.fScale, &layer.fRotationZ};
    // The translation's current frame serves for all six, which keeps the channels on the same
    // frame.
    const int now = layer.fTranslation.CurFrame();
    for (AnimChannel* channel : channels)
        channel->SetCurFrame(now);
    if (!animatable)
        return;
    // `fMoved` is trusted without comparing the frames: set it only when they differ, or the keys
    // written above are deleted again.
    if (edit.fMoved) {
        for (AnimChannel* channel : channels)
            channel->DeleteKey(edit.fOldFrame);
    }
    PlixUtils::SynchronizeKeyframes(doc.CurFrame(), &layer);
}

// Only flagged channels lose their key, so the flags should be those of this same frame.
void DeleteObjectStopPoint(VexoLayer& layer, int frame, const ObjectStopPointKeys& keys) {
    const auto remove = [frame](AnimChannel& channel, bool has) {
        if (has)
            channel.DeleteKey(frame);
    };
    remove(layer.fTranslation, keys.fTranslation);
    remove(layer.fScale, keys.fScale);
    remove(layer.fRotationZ, keys.fRotation);
    remove(layer.fVisibility, keys.fVisibility);
    remove(layer.fAlpha, keys.fAlpha);
    remove(layer.fBlur, keys.fBlur);
    layer.ClearLayerKeyCount();
}
