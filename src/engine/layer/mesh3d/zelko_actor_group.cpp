/*
 * Links a layer's animation channels to the parameters of a figure's actor in a scene. Connecting
 * finds the actor by its names, and until that succeeds the queries return fallback values.
 * Indexes count visible parameters only, and the same index selects the channel slot. A channel is
 * built from the scene's keys when first asked for with create set, and after that the stored one
 * is returned.
 */
#include "engine/layer/mesh3d/zelko_actor_group.h"

#include "base/hooks.h"
#include "base/math/numeric.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/interp_setting.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "figure/zlk_actor.h"
#include "figure/zlk_scene.h"

namespace {

/// The interpolation of a channel key that stands for a key of the scene.
int InterpOfKey(int kind) {
    if (kind == kZlkKeyLinear)
        return INTERP_LINEAR;
    return kind == kZlkKeyStep ? INTERP_STEP : INTERP_SMOOTH;
}

int CountVisible(const ZlkActor& actor) {
    int count = 0;
    for (int i = 0; i < actor.CountParms(); ++i)
        count += actor.Parm(i)->IsHidden() ? 0 : 1;
    return count;
}

}  // namespace

ZelkoActorGroup::~ZelkoActorGroup() = default;

// The actor is kept between calls and dropped when the scene changes, so that no pointer into the
// former scene is used. A failed search is repeated at the next call. The channels stay in place
// throughout.
int ZelkoActorGroup::UpdateZelkoConnection(ZlkScene* scene) {
    if (scene != fScene)
        fActor = nullptr;
    fScene = scene;
    if (!scene) {
        fActor = nullptr;
        return 0;
    }
    if (!fActor)
        fActor = scene->QueryActorByInternalName(fFigureName, fInternalName);
    return CountParameters();
}

int ZelkoActorGroup::CountParameters() {
    if (!fActor)
        return 0;
    const int count = CountVisible(*fActor);
    // The slots start out null, and Parameter fills them on demand.
    if (fParameters.empty() && count > 0)
        fParameters.resize(size_t(count));
    return count;
}

// Skips hidden parameters: of A, hidden B and C, index 1 is C. The count is taken first, which
// also makes the channel slots that Parameter then indexes.
ZlkParm* ZelkoActorGroup::VisibleParm(int index, const char* operation) {
    if (!fActor)
        return nullptr;
    if (!CheckIndex(index, CountParameters(), operation))
        return nullptr;
    for (int i = 0, visible = 0; i < fActor->CountParms(); ++i) {
        ZlkParm* parm = fActor->Parm(i);
        if (!parm->IsHidden() && visible++ == index)
            return parm;
    }
    return nullptr;
}

ZlkParm* ZelkoActorGroup::ZelkoParm(int index) {
    return VisibleParm(index, "ZelkoActorGroup::ZelkoParm");
}

const char* ZelkoActorGroup::ParameterName(int index) {
    const ZlkParm* parm = VisibleParm(index, "ZelkoActorGroup::ParameterName");
    return parm ? parm->Name() : "";
}

// With no parameter to ask, the range runs from -1 to 1 and the sensitivity is 1.
float ZelkoActorGroup::ParameterMinVal(int index) {
    const ZlkParm* parm = VisibleParm(index, "ZelkoActorGroup::ParameterMinVal");
    return parm ? parm->MinValue() : -1;
}

float ZelkoActorGroup::ParameterMaxVal(int index) {
    const ZlkParm* parm = VisibleParm(index, "ZelkoActorGroup::ParameterMaxVal");
    return parm ? parm->MaxValue() : 1;
}

float ZelkoActorGroup::ParameterSensitivity(int index) {
    const ZlkParm* parm = VisibleParm(index, "ZelkoActorGroup::ParameterSensitivity");
    return parm ? parm->Sensitivity() : 1;
}

bool ZelkoActorGroup::IsAngleParameter(int index) {
    if (!fActor)
        return false;
    const ZlkParm* parm = VisibleParm(index, "ZelkoActorGroup::IsAngleParameter");
    return !parm || (parm->GetCode() >= kZlkParmXRotate && parm->GetCode() <= kZlkParmZRotate);
}

std::unique_ptr<AnimVal> ZelkoActorGroup::ChannelFromScene(const ZlkParm& parm) const {
    auto channel = std::make_unique<AnimVal>();
    const VexoDoc* doc = fLayer ? fLayer->Doc() : nullptr;
    // Keys keep their time, not their frame number: in a document at 24 frames per second, key 15
    // of a scene at 30 lands on frame 12. At a lower document rate, neighbouring keys can round to
    // the same frame.
    const float toDocument = doc && fScene ? doc->Fps() / float(fScene->FramesPerSecond()) : 1;
    for (const _Zlkkey& key : parm.GetKeys()) {
        const int frame = RoundToInt(float(key.frame) * toDocument);
        channel->SetValue(frame, key.value);
        channel->SetKeyInterp(frame, InterpOfKey(key.kind), 0.1f, 0.5f);
    }
    // A parameter without keys still gets its value at frame 0, so the channel starts from the
    // scene's pose.
    if (parm.GetKeys().empty()) {
        float value = 0;
        parm.GetFrameValue(0, &value);
        channel->SetValue(0, value);
    }
    return channel;
}

AnimChannel* ZelkoActorGroup::Parameter(int index, bool create) {
    const ZlkParm* parm = VisibleParm(index, "ZelkoActorGroup::Parameter");
    if (!parm)
        return nullptr;
    std::unique_ptr<AnimVal>& slot = fParameters[size_t(index)];
    // Without create, a null result can also mean that the channel has not been made yet.
    if (!slot && create) {
        slot = ChannelFromScene(*parm);
        if (fLayer)
            slot->SetActivePose(fLayer->CurrentPose());
    }
    return slot.get();
}

// Takes over the channel, which is destroyed if the index is refused. Passing null empties the
// slot, so the next Parameter call with create builds it from the scene again.
bool ZelkoActorGroup::SetParameterChannel(int index, std::unique_ptr<AnimVal> channel) {
    if (!fActor || index < 0 || index >= CountParameters())
        return false;
    fParameters[size_t(index)] = std::move(channel);
    return true;
}

// Prefers the first visible "Bend", else the last visible "xRotate", else -1. The result is an
// index among visible parameters, as the other methods expect: for xRotate, yRotate, xRotate it is
// 2.
int ZelkoActorGroup::PrimaryParameterID() {
    if (!fActor)
        return -1;
    int lastXRotate = -1;
    for (int i = 0, visible = 0; i < fActor->CountParms(); ++i) {
        const ZlkParm* parm = fActor->Parm(i);
        if (parm->IsHidden())
            continue;
        if (std::string_view(parm->Name()) == "Bend" && visible < int(fParameters.size()))
            return visible;
        if (std::string_view(parm->Name()) == "xRotate")
            lastXRotate = visible;
        ++visible;
    }
    return lastXRotate;
}
