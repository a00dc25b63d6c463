#include "engine/layer/base/channel_group.h"
#include "engine/layer/base/vexo_physics_options.h"
#include "engine/layer/base/vexo_render_style.h"
#include "engine/layer/mesh3d/mesh3d_options.h"
#include "script/vexo/vexo_families.h"

LUA_TYPE_NAME(LuaOpaque<VexoFillRenderStyle>, "VexoFillRenderStyle")
LUA_TYPE_NAME(LuaOpaque<VexoLineRenderStyle>, "VexoLineRenderStyle")
LUA_TYPE_NAME(LuaOpaque<VexoLayerRenderStyle>, "VexoLayerRenderStyle")

void BindLayerRecords(LuaModule& vexo) {
    LuaClass<VexoRenderStyle>(vexo, "VexoRenderStyle")
        .New()
        .Deletable()
        .Collectable()
        .Field("fFillStyle", AsOpaque(&VexoRenderStyle::fFillStyle))
        .Field("fLineStyle", AsOpaque(&VexoRenderStyle::fLineStyle))
        .Field("fLayerStyle", AsOpaque(&VexoRenderStyle::fLayerStyle));
    LuaClass<VexoLayerChannel>(vexo, "VexoLayerChannel")
        .Constructible()
        .Field("channelID", &VexoLayerChannel::channelID)
        .Field("name", &VexoLayerChannel::name)
        .Field("subChannelCount", &VexoLayerChannel::subChannelCount)
        .Field("selectionBased", &VexoLayerChannel::selectionBased);
    LuaClass<VexoPhysicsOptions>(vexo, "VexoPhysicsOptions")
        .New()
        .Deletable()
        .Collectable()
        .Field("fPhysicsEnabled", &VexoPhysicsOptions::fPhysicsEnabled)
        .Field("fStaticBody", &VexoPhysicsOptions::fStaticBody)
        .Field("fSleeping", &VexoPhysicsOptions::fSleeping)
        .Field("fRespawnInterval", &VexoPhysicsOptions::fRespawnInterval)
        .Field("fInitialVelocity", &VexoPhysicsOptions::fInitialVelocity)
        .Field("fDensity", &VexoPhysicsOptions::fDensity)
        .Field("fFriction", &VexoPhysicsOptions::fFriction)
        .Field("fRestitution", &VexoPhysicsOptions::fRestitution)
        .Field("fPivotOnOrigin", &VexoPhysicsOptions::fPivotOnOrigin)
        .Field("fEnableMotor", &VexoPhysicsOptions::fEnableMotor)
        .Field("fMotorSpeed", &VexoPhysicsOptions::fMotorSpeed)
        .Field("fMotorTorque", &VexoPhysicsOptions::fMotorTorque)
        .Field("fForceObject", &VexoPhysicsOptions::fForceObject)
        .Field("fForceVector", &VexoPhysicsOptions::fForceVector);
    LuaClass<Mesh3DOptions>(vexo, "Mesh3DOptions")
        .Field("fShadingMode", &Mesh3DOptions::fShadingMode)
        .Field("fShadingDensity", &Mesh3DOptions::fShadingDensity)
        .Field("fShadingColor", &Mesh3DOptions::fShadingColor)
        .Field("fSilhouetteEdges", &Mesh3DOptions::fSilhouetteEdges)
        .Field("fMaterialEdges", &Mesh3DOptions::fMaterialEdges)
        .Field("fCreaseEdges", &Mesh3DOptions::fCreaseEdges)
        .Field("fCreaseAngle", &Mesh3DOptions::fCreaseAngle)
        .Field("fEdgeExtension", &Mesh3DOptions::fEdgeExtension)
        .Field("fBackfaceRemoval", &Mesh3DOptions::fBackfaceRemoval)
        .Field("fResetZ", &Mesh3DOptions::fResetZ);
}
