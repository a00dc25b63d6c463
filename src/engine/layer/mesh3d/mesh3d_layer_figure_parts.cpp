/*
 * Connects the layer's part groups and their override channels with the figure scene. Channel
 * values are turned into keys at the scene's own frame rate and written to the scene, which is
 * then posed again so that the meshes show them. Groups are reconnected to the current scene
 * before their parameters are read, as a reload replaces the scene. The scene is shared between
 * threads under ZelkoLock(), which has to be re-entrant: UpdateZelkoParameters still holds it when
 * UpdateZelkoScene takes it again.
 */
#include <mutex>

#include "base/hooks.h"
#include "base/math/numeric.h"
#include "base/text/app_strings.h"
#include "engine/anim/anim_val.h"
#include "engine/anim/interp_setting.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/mesh3d/zelko_actor_group.h"
#include "figure/figure_file_names.h"
#include "figure/zlk_scene.h"
#include "figure/zlk_universe.h"

namespace {

/// The scene's key for a channel key, which keeps its interpolation where the scene knows it.
int KindOfKey(int interpolation) {
    // Modes other than linear and step become smooth.
    if (interpolation == INTERP_LINEAR)
        return kZlkKeyLinear;
    return interpolation == INTERP_STEP ? kZlkKeyStep : kZlkKeySmooth;
}

}  // namespace

bool Mesh3DLayer::HasFigureSource() const {
    return IsFigureExtension(fSourceMesh.Extension());
}

void Mesh3DLayer::SetCurFrame(int docFrame) {
    VexoLayer::SetCurFrame(docFrame);
    // Follows the base call, as the keys are written for CurFrame().
    UpdateZelkoParameters(false);
    // Not under the lock: a script that a tool runs holds the Lua lock and may then ask for a figure part.
    RunLayerScript();
}

int Mesh3DLayer::LayerDuration() {
    if (!fZelkoScene)
        return -1;
    const std::lock_guard lock(ZelkoLock());
    double frames = fZelkoScene->NumFrames();
    // A scene of 60 frames at 30 per second lasts 48 frames in a document at 24.
    if (fDoc)
        frames *= fDoc->Fps() / double(fZelkoScene->FramesPerSecond());
    return RoundToInt(frames);
}

void Mesh3DLayer::UpdateExternalDependencies(bool force) {
    VexoLayer::UpdateExternalDependencies(force);
    if (!HasFigureSource())
        return;
    // Compared unsigned, as a date before 1970 may be.
    if (!force && static_cast<unsigned long long>(fSourceMesh.ModificationDate()) <=
                      static_cast<unsigned long long>(fSourceModDate))
        return;
    {
        // The scene goes before the universe it was created from, and the block ends this hold on
        // the lock before ImportZelkoFile, which may wait for the user.
        const std::lock_guard lock(ZelkoLock());
        DisposeZelkoScene();
        fZelkoUniverse.reset();
    }
    ImportZelkoFile();
}

int Mesh3DLayer::CreateZelkoActorGroup(const char* figure, const char* internal, const char* external) {
    const QK_String figureName = figure ? figure : AppString("/Layers/Mesh3DLayer/UnknownFigure=Unknown Figure");
    const QK_String internalName = internal ? internal : "";
    const QK_String externalName = external ? external : AppString("/Layers/Mesh3DLayer/UnknownPart=Unknown Part");
    // The three names together identify a group, so asking twice gives the same index. New groups
    // go to the end, which leaves earlier indices as they are.
    for (size_t i = 0; i < fActorGroups.size(); ++i) {
        const ZelkoActorGroup& group = *fActorGroups[i];
        if (group.fFigureName == figureName && group.fInternalName == internalName &&
            group.fExternalName == externalName)
            return int(i);
    }
    auto group = std::make_unique<ZelkoActorGroup>(this, fZelkoScene.get());
    group->fFigureName = figureName;
    group->fInternalName = internalName;
    group->fExternalName = externalName;
    fActorGroups.push_back(std::move(group));
    return int(fActorGroups.size()) - 1;
}

ZelkoActorGroup* Mesh3DLayer::GetZelkoActorGroup(int index) {
    if (!CheckIndex(index, CountZelkoActorGroups(), "Mesh3DLayer:GetZelkoActorGroup"))
        return nullptr;
    const std::lock_guard lock(ZelkoLock());
    ZelkoActorGroup* group = fActorGroups[size_t(index)].get();
    group->UpdateZelkoConnection(fZelkoScene.get());
    return group;
}

int Mesh3DLayer::CountOverrideZelkoParms() {
    if (!fZelkoScene)
        return 0;
    const std::lock_guard lock(ZelkoLock());
    int count = 0;
    for (const auto& group : fActorGroups) {
        const int parameters = group->UpdateZelkoConnection(fZelkoScene.get());
        for (int j = 0; j < parameters; ++j)
            count += group->Parameter(j, false) ? 1 : 0;
    }
    return count;
}

AnimChannel* Mesh3DLayer::GetOverrideZelkoParm(int index) {
    if (!fZelkoScene)
        return nullptr;
    const std::lock_guard lock(ZelkoLock());
    for (const auto& group : fActorGroups) {
        const int parameters = group->UpdateZelkoConnection(fZelkoScene.get());
        for (int j = 0; j < parameters; ++j) {
            // The index runs over existing channels, not parameters: with overrides at parameters
            // 2 and 5, index 1 drops to 0 at parameter 2 and matches at 5. The order is that of
            // CountOverrideZelkoParms, so indices from 0 up to its count find a channel.
            if (AnimChannel* channel = group->Parameter(j, false); channel && index-- == 0)
                return channel;
        }
    }
    return nullptr;
}

void Mesh3DLayer::SelectZelkoBody(const char* figureName) {
    // Stays -1 when the name is null or no root group has it.
    fSelectedActorGroup = -1;
    for (size_t i = 0; figureName && i < fActorGroups.size(); ++i) {
        if (fActorGroups[i]->IsRootActor() && fActorGroups[i]->fFigureName == figureName) {
            fSelectedActorGroup = int(i);
            return;
        }
    }
}

void Mesh3DLayer::UpdateZelkoParameters(bool allKeys) {
    if (!fZelkoUniverse || !fZelkoScene)
        return;
    const std::lock_guard lock(ZelkoLock());
    // With the scene at 30 and the document at 24, the ratio is 1.25 and layer frame 48 becomes
    // scene frame 60. Without a usable document rate, frames match one to one.
    const double ratio = fDoc && fDoc->Fps() > 0 ? fZelkoScene->FramesPerSecond() / double(fDoc->Fps()) : 1;
    int sceneFrame = RoundToInt(CurFrame() * ratio);
    if (sceneFrame >= fZelkoScene->NumFrames())
        sceneFrame = fZelkoScene->NumFrames();

    bool written = false;
    for (const auto& group : fActorGroups) {
        const int parameters = group->UpdateZelkoConnection(fZelkoScene.get());
        for (int j = 0; j < parameters; ++j) {
            auto* channel = static_cast<AnimVal*>(group->Parameter(j, false));
            if (!channel)
                continue;
            std::vector<_Zlkkey> keys;
            // SaveZelkoScene asks for the whole curve; to show a frame, one key with the channel's
            // current value is enough.
            if (allKeys) {
                for (int k = 0; k < channel->CountKeys(); ++k) {
                    const int frame = channel->GetKeyWhen(k);
                    keys.push_back({RoundToInt(frame * ratio), KindOfKey(channel->GetKeyInterpModeByID(k)),
                                    channel->GetValue(frame)});
                }
            } else {
                keys.push_back({sceneFrame, kZlkKeySmooth, channel->GetValue(CurFrame())});
            }
            group->ZelkoParm(j)->SetKeys(keys);
            written = true;
        }
    }
    // Forced, as the frame may be unchanged while the values are new, and UpdateZelkoScene would
    // then return early.
    if (written)
        UpdateZelkoScene(true, false);
}

void Mesh3DLayer::ApplyHeldOverrides() {
    std::vector<HeldOverride> held = std::move(fHeldOverrides);
    fHeldOverrides.clear();
    for (HeldOverride& record : held) {
        ZelkoActorGroup& group =
            *fActorGroups[size_t(CreateZelkoActorGroup(record.fFigure, record.fInternal, record.fExternal))];
        group.UpdateZelkoConnection(fZelkoScene.get());
        // Has to come before the next line, which moves the channel out of the record.
        record.fChannel->SetActivePose(CurrentPose());
        group.SetParameterChannel(record.fIndex, std::move(record.fChannel));
    }
    // The records are still in held, though their channels have moved out.
    if (!held.empty())
        UpdateZelkoParameters(false);
}
