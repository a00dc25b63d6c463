/*
 * Copies markers into a reserved action of a carrier channel and back out, one frame later going
 * in and one earlier coming out: a marker at frame 0 waits at frame 1.
 */
#include "engine/document/marker_carrier.h"

#include "base/math/numeric.h"
#include "engine/anim/anim_string.h"

namespace {

constexpr const char* kMarkersAction = "__VexoDoc_Timeline_Markers__";

void CopyKeys(const AnimString& from, int firstKey, int shift, AnimString& to) {
    for (int id = firstKey; id < from.CountKeys(); ++id) {
        // Added in 64 bits, so that a key at the largest `int` stays there instead of overflowing.
        const int frame = SaturateToInt(int64_t{from.GetKeyWhen(id)} + shift);
        InterpSetting interp;
        from.GetKeyInterpByID(id, interp);
        to.SetValue(frame, from.GetValueByID(id));
        to.SetKeyInterp(frame, interp);
    }
}

}  // namespace

void StowMarkers(const AnimString& markers, AnimString& carrier) {
    const QK_String active = carrier.ActivePose();
    carrier.SetActivePose(nullptr);
    // Making an action keys frame 0 of the main timeline, which would be a marker of the layer's own.
    const bool hadKeyAtZero = carrier.HasKey(0);
    // Keys of an action left by an earlier stow would otherwise mix with the new ones.
    carrier.DeletePose(kMarkersAction);
    carrier.SetActivePose(kMarkersAction);
    carrier.SetActivePose(nullptr);
    if (!hadKeyAtZero)
        carrier.DeleteKey(0);

    CopyKeys(markers, 0, 1, static_cast<AnimString&>(*carrier.PoseByName(kMarkersAction)));
    carrier.SetActivePose(active);
}

void UnstowMarkers(AnimString& carrier, AnimString& markers) {
    // Starts at key 1, because the action's first key is not a marker.
    if (const AnimChannel* stowed = carrier.PoseByName(kMarkersAction))
        CopyKeys(static_cast<const AnimString&>(*stowed), 1, -1, markers);
    carrier.DeletePose(kMarkersAction);
}
