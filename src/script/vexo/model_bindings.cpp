/*
 * Registers the face, material and mesh classes of 3D models with the Lua module it is given.
 * BindModel is the entry point and runs three helpers that share nothing but that module. Each
 * helper opens a LuaClass and chains entries that pair a script name with a C++ member. A lambda
 * or an adaptor stands in where the script's signature has to differ from the C++ one, or where an
 * overloaded name needs one signature chosen.
 */
#include "engine/mesh3d/m_mesh3d.h"
#include "script/vexo/vexo_families.h"

namespace {

// The quoted strings are what scripts depend on, while the member pointers are checked by the
// compiler. Renaming a member of M_Face3D therefore stops the build here, but changing a string
// compiles and breaks scripts silently.
void BindFace(LuaModule& vexo) {
    LuaClass<M_Face3D>(vexo, "M_Face3D")
        .Field("numP", &M_Face3D::numP)
        .Field("p1", &M_Face3D::p1)
        .Field("p2", &M_Face3D::p2)
        .Field("p3", &M_Face3D::p3)
        .Field("p4", &M_Face3D::p4)
        .Field("n1", &M_Face3D::n1)
        .Field("n2", &M_Face3D::n2)
        .Field("n3", &M_Face3D::n3)
        .Field("n4", &M_Face3D::n4)
        .Field("t1", &M_Face3D::t1)
        .Field("t2", &M_Face3D::t2)
        .Field("t3", &M_Face3D::t3)
        .Field("t4", &M_Face3D::t4)
        .Field("matID", &M_Face3D::matID)
        .Field("normal", &M_Face3D::normal)
        .Field("groupTag", &M_Face3D::groupTag);
}

// Each path reaches scripts in two ways: as a field, bound to the lua_ member under a short and a
// long name, and through a Get and Set pair. A member pointer carries no default arguments, so the
// trailing nullptr of these four methods has to be given here for scripts to leave the last
// argument out.
void BindMaterial(LuaModule& vexo) {
    LuaClass<M_Material3D>(vexo, "M_Material3D")
        .Field("name", &M_Material3D::name)
        .Field("selected", &M_Material3D::selected)
        .Field("color", &M_Material3D::color)
        .Field("drawEdges", &M_Material3D::drawEdges)
        .Field("edgeColor", &M_Material3D::edgeColor)
        .Field("edgeWidth", &M_Material3D::edgeWidth)
        .Field({"texturePath", "lua_texturePath"}, &M_Material3D::lua_texturePath)
        .Field({"opacityPath", "lua_opacityPath"}, &M_Material3D::lua_opacityPath)
        .Method("GetTexturePath", &M_Material3D::GetTexturePath, {nullptr})
        .Method("GetOpacityPath", &M_Material3D::GetOpacityPath, {nullptr})
        .Method("SetTexturePath", &M_Material3D::SetTexturePath, {nullptr})
        .Method("SetOpacityPath", &M_Material3D::SetOpacityPath, {nullptr});
}

// AddFace and AddFaceWithTexture are overloaded, so a bare member pointer would be ambiguous. Quad
// and Triangle spell out the two signatures for Pick, and both forms are registered under one
// script name: the indices 0, 1, 2 fit Triangle, and 0, 1, 2, 3 fit Quad. Clear and Empty are one
// entry whose lambda fixes the argument of Empty at false, so scripts have no way to pass true.
void BindModelMesh(LuaModule& vexo) {
    using Quad = int(int, int, int, int);
    using Triangle = int(int, int, int);
    LuaClass<M_Mesh3D>(vexo, "M_Mesh3D")
        .Method({"Clear", "Empty"}, [](M_Mesh3D& self) { self.Empty(false); })
        .Method("SetDefaultColor", &M_Mesh3D::SetDefaultColor)
        .Method("DefaultColor", &M_Mesh3D::DefaultColor)
        .Method("SetDefaultEdgeColor", &M_Mesh3D::SetDefaultEdgeColor)
        .Method("DefaultEdgeColor", &M_Mesh3D::DefaultEdgeColor)
        .Method("SetDefaultEdgeWidth", &M_Mesh3D::SetDefaultEdgeWidth)
        .Method("DefaultEdgeWidth", &M_Mesh3D::DefaultEdgeWidth)
        .Method("SetClockwise", &M_Mesh3D::SetClockwise)
        .Method("Clockwise", &M_Mesh3D::Clockwise)
        .Method("CountPoints", &M_Mesh3D::CountPoints)
        .Method("Point", &M_Mesh3D::Point)
        .Method("AddPoint", &M_Mesh3D::AddPoint)
        .Method("AddUniquePoint", &M_Mesh3D::AddUniquePoint)
        .Method("RemovePoint", &M_Mesh3D::RemovePoint)
        .Method("SetPoint", &M_Mesh3D::SetPoint)
        .Method("CountNormals", &M_Mesh3D::CountNormals)
        .Method("Normal", &M_Mesh3D::Normal)
        .Method("AddNormal", kWithoutResult<&M_Mesh3D::AddNormal>)
        .Method("RemoveNormal", &M_Mesh3D::RemoveNormal)
        .Method("SetNormal", &M_Mesh3D::SetNormal)
        .Method("RebuildNormals", &M_Mesh3D::RebuildNormals)
        .Method("CountTexturePoints", &M_Mesh3D::CountTexturePoints)
        .Method("TexturePoint", &M_Mesh3D::TexturePoint)
        .Method("AddTexturePoint", kWithoutResult<&M_Mesh3D::AddTexturePoint>)
        .Method("RemoveTexturePoint", &M_Mesh3D::RemoveTexturePoint)
        .Method("CountFaces", &M_Mesh3D::CountFaces)
        .Method("Face", &M_Mesh3D::Face)
        .Method("AddFace", kWithoutResult<Pick<Quad>(&M_Mesh3D::AddFace)>)
        .Method("AddFace", kWithoutResult<Pick<Triangle>(&M_Mesh3D::AddFace)>)
        .Method("AddFaceWithTexture", kWithoutResult<Pick<Quad>(&M_Mesh3D::AddFaceWithTexture)>)
        .Method("AddFaceWithTexture", kWithoutResult<Pick<Triangle>(&M_Mesh3D::AddFaceWithTexture)>)
        .Method("RemoveFace", &M_Mesh3D::RemoveFace)
        .Method("CountMaterials", &M_Mesh3D::CountMaterials)
        .Method("Material", &M_Mesh3D::Material)
        .Method("CreateNewMaterial",
                [](M_Mesh3D& self, LuaNullable<const char> name) { return self.CreateNewMaterial(name); }, {nullptr})
        // A material that a script can name has an owner already.
        .Method("AddMaterial", [](M_Mesh3D& self, const M_Material3D& material) { self.AddMaterial(material.Clone()); })
        .Method("RemoveMaterial", &M_Mesh3D::RemoveMaterial)
        .Method("SetCurMaterial", &M_Mesh3D::SetCurMaterial)
        .Method("RebuildEdgeList", &M_Mesh3D::RebuildEdgeList)
        .Method("ScaleToRadius", &M_Mesh3D::ScaleToRadius);
}

}  // namespace

// The mesh comes last, after the material class that its AddMaterial takes as an argument.
void BindModel(LuaModule& vexo) {
    BindFace(vexo);
    BindMaterial(vexo);
    BindModelMesh(vexo);
}
