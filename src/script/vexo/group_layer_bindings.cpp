/*
 * Registers the layers that contain other layers. `GroupLayer` comes first, since the bone, switch
 * and particle layers all name it as their base and take over its methods for children, sorting
 * and physics. Each of them then adds only what is its own.
 */
#include "engine/layer/particle/particle_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "script/vexo/vexo_families.h"

namespace {

void BindGroupLayer(LuaModule& vexo) {
    // `CountLayers`, `Layer`, `LayerByName` and `IsLayerValid` have the same names as on the
    // document, so a script can walk the top level and a group with the same calls. `IsLayerValid`
    // has two forms, by name and by layer, and the layer form accepts nil, as does `IsMyChild`.
    // Both sorting calls may be made without their last argument, which then arrives as null; the
    // document's `DepthSort` has no such default.
    LuaClass<GroupLayer, VexoLayer>(vexo, "GroupLayer")
        .Method("CountLayers", &GroupLayer::CountLayers)
        .Method("Layer", &GroupLayer::Layer)
        .Method("LayerByDepth", &GroupLayer::LayerByDepth)
        .Method("LayerByName", &GroupLayer::LayerByName)
        .Method("IsLayerValid", Pick<bool(const char*) const>(&GroupLayer::IsLayerValid))
        .Method("IsLayerValid", kAcceptingNil<Pick<bool(const VexoLayer*) const>(&GroupLayer::IsLayerValid)>)
        .Method("IsMyChild", kAcceptingNil<&GroupLayer::IsMyChild>)
        .Method("IsExpanded", &GroupLayer::IsExpanded)
        .Method("Expand", &GroupLayer::Expand)
        .Method("GetGroupMask", &GroupLayer::GetGroupMask)
        .Method("SetGroupMask", &GroupLayer::SetGroupMask)
        .Method("IsDepthSorted", &GroupLayer::IsDepthSorted)
        .Method("SetDepthSorted", &GroupLayer::SetDepthSorted)
        .Method("IsDistanceSorted", &GroupLayer::IsDistanceSorted)
        .Method("SetDistanceSorted", &GroupLayer::SetDistanceSorted)
        .Method("FullDepthSort", &GroupLayer::FullDepthSort, {nullptr})
        .Method("DepthSort", &GroupLayer::DepthSort, {nullptr})
        .Method("IsLayerOrderingEnabled", &GroupLayer::IsLayerOrderingEnabled)
        .Method("EnableLayerOrdering", &GroupLayer::EnableLayerOrdering)
        .Method("IsLayerOrdered", &GroupLayer::IsLayerOrdered)
        .Method("GetLayerOrdering", &GroupLayer::GetLayerOrdering)
        .Method("EnablePhysics", &GroupLayer::EnablePhysics)
        .Method("IsPhysicsEnabled", &GroupLayer::IsPhysicsEnabled)
        .Method("MostRecentPhysicsKeyframe", &GroupLayer::MostRecentPhysicsKeyframe)
        .Method("MultiplePhysicsKeys", &GroupLayer::MultiplePhysicsKeys)
        .Method("SetPhysicsGravity", &GroupLayer::SetPhysicsGravity)
        .Method("PhysicsGravity", &GroupLayer::PhysicsGravity)
        .Method("UseBakedPhysics", &GroupLayer::UseBakedPhysics)
        .Method("UsingBakedPhysics", &GroupLayer::UsingBakedPhysics);
}

/// Scripts see a switch layer as a group: its skeleton is not offered.
void BindSwitchLayer(LuaModule& vexo) {
    // `PhonemeToViseme` takes a character code as a number, because a Lua script has no char type:
    // 65 is passed on as 'A'. The cast keeps only what fits in a char, so with 8 bits 321 also
    // ends up as 65, and callers should stay within the range of a char. Naming `BoneLayer` as the
    // base here would make `Skeleton` reachable on switch layers.
    LuaClass<SwitchLayer, GroupLayer>(vexo, "SwitchLayer")
        .Method("GetValue", &SwitchLayer::GetValue)
        .Method("SetValue", &SwitchLayer::SetValue)
        .Method("SwitchValues", &SwitchLayer::SwitchValues)
        .Method("ContainsVisemes", &SwitchLayer::ContainsVisemes)
        .Method("PhonemeToViseme", [](const SwitchLayer& self, int code) { return self.PhonemeToViseme(char(code)); })
        .Method("RankViseme", &SwitchLayer::RankViseme)
        .Method("InterpMode", &SwitchLayer::InterpMode)
        .Method("SetInterpMode", &SwitchLayer::SetInterpMode)
        .Method("SetSourceFile", &SwitchLayer::SetSourceFile);
}

void BindParticleLayer(LuaModule& vexo) {
    // Script names follow the C++ names exactly, and these are not uniform: particle count,
    // direction, velocity and acceleration are read through a method starting with Get, while
    // lifetime, damping, orientation and the others are read through the bare name.
    // `UseBaseLayerAsSource` is the reader that goes with `SetUseBaseLayerAsSource`, although it
    // sounds like a command. `RunningTrack` has no setter beside it.
    LuaClass<ParticleLayer, GroupLayer>(vexo, "ParticleLayer")
        .Method("FinalizeSettings", &ParticleLayer::FinalizeSettings)
        .Method("SetRandomSeed", &ParticleLayer::SetRandomSeed)
        .Method("SetNumParticles", &ParticleLayer::SetNumParticles)
        .Method("GetNumParticles", &ParticleLayer::GetNumParticles)
        .Method("SetUseBaseLayerAsSource", &ParticleLayer::SetUseBaseLayerAsSource)
        .Method("UseBaseLayerAsSource", &ParticleLayer::UseBaseLayerAsSource)
        .Method("SetLifetime", &ParticleLayer::SetLifetime)
        .Method("Lifetime", &ParticleLayer::Lifetime)
        .Method("SetOrientation", &ParticleLayer::SetOrientation)
        .Method("Orientation", &ParticleLayer::Orientation)
        .Method("SetFreeFloating", &ParticleLayer::SetFreeFloating)
        .Method("FreeFloating", &ParticleLayer::FreeFloating)
        .Method("SetEvenlySpaced", &ParticleLayer::SetEvenlySpaced)
        .Method("EvenlySpaced", &ParticleLayer::EvenlySpaced)
        .Method("SetRandomStartTime", &ParticleLayer::SetRandomStartTime)
        .Method("RandomStartTime", &ParticleLayer::RandomStartTime)
        .Method("SetSourceDimensions", &ParticleLayer::SetSourceDimensions)
        .Method("SourceDimensions", &ParticleLayer::SourceDimensions)
        .Method("SetDirection", &ParticleLayer::SetDirection)
        .Method("GetDirection", &ParticleLayer::GetDirection)
        .Method("SetVelocity", &ParticleLayer::SetVelocity)
        .Method("GetVelocity", &ParticleLayer::GetVelocity)
        .Method("SetDamping", &ParticleLayer::SetDamping)
        .Method("Damping", &ParticleLayer::Damping)
        .Method("SetAcceleration", &ParticleLayer::SetAcceleration)
        .Method("GetAcceleration", &ParticleLayer::GetAcceleration)
        .Method("SetFullSpeedStart", &ParticleLayer::SetFullSpeedStart)
        .Method("FullSpeedStart", &ParticleLayer::FullSpeedStart)
        .Method("RunningTrack", &ParticleLayer::RunningTrack);
}

}  // namespace

void BindGroupLayers(LuaModule& vexo) {
    BindGroupLayer(vexo);
    // `Skeleton` is the one method that a bone layer adds to a group, so it is bound in place.
    // Putting it on `GroupLayer` instead would offer it on switch and particle layers too.
    LuaClass<BoneLayer, GroupLayer>(vexo, "BoneLayer").Method("Skeleton", &BoneLayer::Skeleton);
    BindSwitchLayer(vexo);
    BindParticleLayer(vexo);
}
