/*
 * Registers the 3D model layer and the actor groups it deals in with the Lua module.
 * BindModelLayers adds the group class first and then the layer, whose methods fetch and select
 * groups.
 */
#include "engine/anim/anim_val.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/mesh3d/zelko_actor_group.h"
#include "script/vexo/vexo_families.h"

namespace {

// Parameter goes through a lambda so that the pointer it returns has the static type AnimVal,
// which is the type the binder then sees. A null result stays null through the cast.
void BindFigurePart(LuaModule& vexo) {
    LuaClass<ZelkoActorGroup>(vexo, "ZelkoActorGroup")
        .Method("CountParameters", &ZelkoActorGroup::CountParameters)
        .Method("ParameterName", &ZelkoActorGroup::ParameterName)
        .Method("ParameterMinVal", &ZelkoActorGroup::ParameterMinVal)
        .Method("ParameterMaxVal", &ZelkoActorGroup::ParameterMaxVal)
        .Method("Parameter", [](ZelkoActorGroup& self, int index,
                                bool create) { return static_cast<AnimVal*>(self.Parameter(index, create)); })
        .Method("PrimaryParameterID", &ZelkoActorGroup::PrimaryParameterID)
        .Field("fFigureName", &ZelkoActorGroup::fFigureName)
        .Field("fInternalName", &ZelkoActorGroup::fInternalName)
        .Field("fExternalName", &ZelkoActorGroup::fExternalName)
        .Field("fSelectedParameter", &ZelkoActorGroup::fSelectedParameter);
}

// VexoLayer is named as the base class, and the package calls BindLayer before this family. The
// lambdas fix the last argument of SetSourceMesh and the sole argument of UpdateZelkoParameters at
// false, so a script passes just a path to the first and nothing to the second.
void BindModelLayer(LuaModule& vexo) {
    LuaClass<Mesh3DLayer, VexoLayer>(vexo, "Mesh3DLayer")
        .Method("IsZelkoLayer", &Mesh3DLayer::IsZelkoLayer)
        .Method("SetSourceMesh", [](Mesh3DLayer& self, const char* path) { self.SetSourceMesh(path, false); })
        .Method("SourceMesh", &Mesh3DLayer::SourceMesh, {nullptr})
        .Method("SetEdgeOffset", &Mesh3DLayer::SetEdgeOffset)
        .Method("EdgeOffset", &Mesh3DLayer::EdgeOffset)
        .Method("GetZelkoActorGroup", &Mesh3DLayer::GetZelkoActorGroup)
        .Method("UpdateZelkoParameters", [](Mesh3DLayer& self) { self.UpdateZelkoParameters(false); })
        .Method("SetSelectedZelkoActorGroup", &Mesh3DLayer::SetSelectedZelkoActorGroup)
        .Method("SelectedZelkoActorGroup", &Mesh3DLayer::SelectedZelkoActorGroup)
        .Method("SelectZelkoBody", &Mesh3DLayer::SelectZelkoBody)
        .Method("PickedFaceByID", &Mesh3DLayer::PickedFaceByID)
        .Field("f3DOptions", &Mesh3DLayer::f3DOptions);
}

}  // namespace

void BindModelLayers(LuaModule& vexo) {
    BindFigurePart(vexo);
    BindModelLayer(vexo);
}
