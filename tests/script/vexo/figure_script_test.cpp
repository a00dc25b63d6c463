/*
 * Poses a figure from Lua and checks the outcome on the C++ mesh. The script finds a part of the
 * figure, creates an override channel for one of its parameters, gives it a value and updates the
 * layer; C++ then compares a mesh point with its position before the script ran.
 */
#include <gtest/gtest.h>

#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/vexo_globals.h"
#include "tests/engine/support/documents.h"
#include "tests/figure/support/figure_fixtures.h"
#include "tests/script/support/engine_scripting.h"
#include "tests/support/temp_dir.h"

namespace {

TEST(FigureScript, AScriptPosesAFigurePartThroughItsOverrideChannel) {
    TempDir folder;
    // The folder is a setting of the whole process, so it is kept here and put back at the end. It
    // is changed before the mesh is loaded.
    const QK_Path savedFolder = VexoGlobals::ZelkoAppDir;
    VexoGlobals::ZelkoAppDir = MakeFigureFolder(folder.Path()).c_str();
    VexoDoc doc;
    auto* layer = NewLayer<Mesh3DLayer>(doc, "Arm");
    layer->SetSourceMesh(folder.Write("arm.zl3", ArmFigureText()).c_str(), false);
    // This is a copy, so it still holds the unposed position after the script has moved the mesh.
    const QK_Vector3 rest = layer->Mesh()->Point(15);

    QK_Lua lua;
    OpenEngineScripting(lua);
    LendObject(lua, "doc", doc);
    // Parameter creates a channel only when its second argument is true: index 0 gives nil at
    // first, then a channel, and after that the same channel even with false. Index 5 gives nil
    // either way. The part has two parameters, so index 2 is already past the end and answers with
    // the range -1 to 1.
    EXPECT_EQ(RunLua(lua, R"(
        arm = tolua.cast(doc:LayerByName("Arm"), "Mesh3DLayer")
        assert(arm:IsZelkoLayer())
        assert(arm:SourceMesh():find("arm.zl3"))
        local tip = nil
        local i = 0
        while arm:GetZelkoActorGroup(i) do
            local part = arm:GetZelkoActorGroup(i)
            if part.fInternalName:Buffer() == "tip" then tip = part end
            i = i + 1
        end
        assert(i == 3 and tip)
        assert(tolua.type(tip) == "ZelkoActorGroup")
        assert(tip.fExternalName:Buffer() == "Tip")
        assert(tip:CountParameters() == 2 and tip:ParameterName(0) == "Bend")
        assert(tip:ParameterMinVal(0) == -180 and tip:PrimaryParameterID() == 0)
        assert(tip:Parameter(5, true) == nil and tip:ParameterName(5) == "")
        assert(tip:Parameter(0, false) == nil and tip:ParameterMaxVal(2) == 1 and tip:ParameterMinVal(2) == -1)
        local bend = tip:Parameter(0, true)
        assert(rawequal(tip:Parameter(0, false), bend))
        raises("error in function 'Parameter'.", tip.Parameter, tip, 0)
        bend:SetValue(0, 90)
        arm:UpdateZelkoParameters()
        arm:SelectZelkoBody("Arm")
        assert(arm:SelectedZelkoActorGroup() == 2)
        arm:SelectZelkoBody("Tip")
        assert(arm:SelectedZelkoActorGroup() == -1)
        assert(arm:PickedFaceByID(12) == nil and arm:PickedFaceByID(0))
        arm.f3DOptions.fShadingMode = VEXO.SHADING_HATCHED
        raises("invalid type in variable assignment", function() tip.fFigureName = "Leg" end)
        raises("invalid type in variable assignment", function() arm.f3DOptions = nil end)
    )"),
              "");
    // The 90 degree bend has to show in the mesh itself, not just in the channel. The margin of
    // 0.2 keeps rounding from passing as movement.
    EXPECT_GT(layer->Mesh()->Point(15).y, rest.y + 0.2f);
    EXPECT_EQ(layer->f3DOptions.fShadingMode, SHADING_HATCHED);
    // Asking for the missing parameter 5 with true must not have added an override, so only the
    // bend counts.
    EXPECT_EQ(layer->CountOverrideZelkoParms(), 1);
    VexoGlobals::ZelkoAppDir = savedFolder;
}

}  // namespace
