/*
 * Runs Lua chunks against a document lent to them as doc, and checks the outcome both with asserts
 * inside the chunks and with C++ expectations on the document. A chunk that ran through gives back
 * an empty string, so a script failure shows as its error text. Globals set by one chunk are still
 * there for the next chunk of the same test, which lets C++ step in between two halves of a
 * script. Two tests hold the bound names against the manual and a list of names; the rest work on
 * layers, channels, styles and handles, some through a reloaded copy to see what saving keeps.
 */
#include <gmock/gmock.h>

#include <sstream>

#include "engine/document/layer_comp.h"
#include "engine/layer/bone/bone_layer.h"
#include "engine/layer/note/note_layer.h"
#include "engine/layer/switch/switch_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/render/render_to_image.h"
#include "gfx/draw/qk_graphics.h"
#include "script/binder/lua_member.h"
#include "script/binder/lua_reference.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/layer_in_place.h"
#include "tests/script/support/engine_scripting.h"
#include "tests/support/project_paths.h"
#include "tests/support/temp_dir.h"

namespace {

// Each test gets a fresh document and a fresh Lua state, so no globals or layers carry over from
// one test to the next.
class EngineScript : public testing::Test {
protected:
    EngineScript() {
        OpenEngineScripting(fLua);
        LendObject(fLua, "doc", fDoc);
    }

    std::string Run(const std::string& source) { return RunLua(fLua, source); }

    /// As the saved document shows it. The picture is 100 pixels square, and spans -1 to 1.
    bool IsRedAt(int frame, int x, int y) {
        QK_BaseImage image;
        // The reloaded copy is a temporary that lives until the render in this statement has
        // returned. Rendering it instead of fDoc makes a value that saving loses show up as a
        // wrong pixel.
        EXPECT_EQ(RenderSingleFrameToImage(Reloaded(fDoc).get(), frame, &image, 100, false), 0);
        const rgb_color color = QK_Graphics(image).PixelColor(x, y);
        // White has full red too, so green must be zero before a pixel counts as red.
        return color.r == 255 && color.g == 0;
    }

    // Declared before the state, so it is destroyed after it: the Lua state closes while the
    // document it was lent still exists.
    VexoDoc fDoc;
    QK_Lua fLua;
};

TEST_F(EngineScript, EveryMemberIsInTheLiveTablesAndInTheManual) {
    for (const LuaMember* member : LuaCatalog(fLua)) {
        const bool isField = member->role == LuaRole::Field || member->role == LuaRole::ClassField;
        // Fields are looked up among the getters of their class, other members in the class table
        // itself. A field fAlpha of the scope VEXO.VexoLayer is sought as
        // VEXO.VexoLayer['.get']['fAlpha'], and a member without a scope in _G.
        const std::string table = (member->scope.empty() ? "_G" : member->scope) + (isField ? "['.get']" : "");
        ASSERT_EQ(Run("assert(" + table + "['" + member->name + "'])"), "") << table << ' ' << member->name;
    }

    const std::string manual = ReadWholeFile(SourcePath("docs/scripting.md"));
    std::istringstream reference(LuaReference(fLua));
    std::size_t place = 0;
    for (std::string line; std::getline(reference, line);) {
        // Each search starts where the line before was found, so the manual must hold the lines in
        // the order of the reference, with other text allowed in between.
        place = manual.find(line + '\n', place);
        ASSERT_NE(place, std::string::npos) << "Run update_scripting_reference. The manual lacks: " << line;
    }
}

/// Looks each entry of the list up in the live tables, the way a script would, and names every one that is missing.
constexpr const char* kFindEverything = R"(
    local function table_at(path)
        local t = _G
        for part in path:gmatch("[^.]+") do
            if part ~= "_G" then t = type(t) == "table" and rawget(t, part) or nil end
        end
        return t
    end
    local function value_in(class, name)
        while type(class) == "table" do
            if rawget(class, name) ~= nil then return rawget(class, name) end
            local get = rawget(class, ".get")
            if get and rawget(get, name) ~= nil then return get[name] end
            class = getmetatable(class)
        end
    end
    local missing = {}
    for _, entry in ipairs(entries) do
        local path, name, expected = entry[1], entry[2], entry[3]
        local t = table_at(path)
        local found = t ~= nil and (name == nil or value_in(t, name) ~= nil)
        if found and expected then
            local value = value_in(t, name)
            found = type(value) == "number" and math.abs(value - expected) <= 1e-6 * math.max(1, math.abs(expected))
        end
        if not found then missing[#missing + 1] = table.concat({path, name, expected}, " ") end
    end
    assert(#missing == 0, "missing: " .. table.concat(missing, ", ")))";

TEST_F(EngineScript, TheLiveTablesHoldEveryNameThatScriptsRelyOn) {
    std::istringstream list(ReadWholeFile(SourcePath("tests/script/support/bound_names.txt")));
    std::string entries = "entries = {";
    int count = 0;
    for (std::string line; std::getline(list, line);) {
        if (line.empty() || line.starts_with('#'))
            continue;
        // A line holds a path, then optionally a name and a number. Words that are left out stay
        // empty and become nil, so that only the given parts are checked: "VEXO LT_VECTOR 2" would
        // become {'VEXO', 'LT_VECTOR', 2}. The value goes in without quotes because the check
        // compares numbers.
        std::istringstream words(line);
        std::string path, name, value;
        words >> path >> name >> value;
        entries += "{'" + path + "', " + (name.empty() ? "nil" : "'" + name + "'") + ", " +
                   (value.empty() ? "nil" : value) + "},\n";
        ++count;
    }
    // A list that was cut short or read as empty would otherwise pass with nothing looked up.
    ASSERT_GT(count, 1000);
    EXPECT_EQ(Run(entries + "}\n" + kFindEverything), "");
    // The check itself must notice a name that is not there.
    EXPECT_THAT(Run("entries = {{'VEXO.MeshLayer', 'fNoSuchField'}, {'VEXO', 'LT_VECTOR', 2}}\n" +
                    std::string(kFindEverything)),
                testing::HasSubstr("missing: VEXO.MeshLayer fNoSuchField, VEXO LT_VECTOR 2"));
}

TEST_F(EngineScript, BuildsAMeshKeysItsLayerAndPosesABone) {
    fDoc.SetShape(100, 100);
    NewLayer(fDoc, LT_VECTOR, "Art", NewLayer(fDoc, LT_BONE, "Rig"));
    // The fifth point lies where the first one is, and welding point 4 to point 0 closes the
    // curve, which leaves four segments, 0 to 3. The variables are globals on purpose: the chunk
    // after the shape is added goes on with rig and mesh.
    ASSERT_EQ(Run(R"(
        rig = tolua.cast(doc:LayerByName("Rig"), "BoneLayer")
        art = tolua.cast(rig:Layer(0), "MeshLayer")
        mesh = art:Mesh()
        mesh:AddLonePoint(vec(0.4, -0.1), 0)
        for _, corner in ipairs {vec(0.6, -0.1), vec(0.6, 0.1), vec(0.4, 0.1), vec(0.4, -0.1)} do
            mesh:AppendPoint(corner, 0)
        end
        assert(mesh:WeldPoints(4, 0, 0) and mesh:Curve(0).fClosed))"),
              "");
    // Scripts make shapes through the application.
    LayerNamed(fDoc, "Art")->VectorMesh()->AddShape(std::make_unique<M_Shape>(0));
    // The bone turns a quarter between frames 0 and 10 while the rig stays put, and the rig moves
    // left by 0.5 between frames 10 and 20. Keeping the two movements apart lets each be checked
    // at a frame of its own.
    ASSERT_EQ(Run(R"(
        local shape = mesh:Shape(0)
        for segment = 0, 3 do shape:AddEdge(0, segment) end
        shape.fMyStyle.fFillCol:SetValue(0, rgb(255, 0, 0))

        local bone = rig:Skeleton():AddBone(0)
        bone.fAnimPos:SetValue(0, vec(0, 0))
        bone.fAnimAngle:SetValue(0, 0)
        bone.fAnimAngle:SetValue(10, math.pi / 2)
        art:SetLayerParentBone(0)
        rig.fTranslation:SetValue(10, vec3(0, 0, 0))
        rig.fTranslation:SetValue(20, vec3(-0.5, 0, 0)))"),
              "");

    // A point (x, y) is drawn at pixel (50 + 50x, 50 - 50y). The square's centre starts at (0.5,
    // 0), pixel (75, 50). The quarter turn takes it to (0, 0.5), pixel (50, 25), and the rig's
    // move to (-0.5, 0.5), pixel (25, 25).
    EXPECT_TRUE(IsRedAt(0, 75, 50));
    EXPECT_FALSE(IsRedAt(10, 75, 50));
    EXPECT_TRUE(IsRedAt(10, 50, 25));
    EXPECT_TRUE(IsRedAt(20, 25, 25));
}

TEST_F(EngineScript, ChannelsAndRecordsAreCopiedByAssignment) {
    // The key of b at frame 5 must outlive a, and assigning a channel to itself must not empty it.
    // The options belong to a: they cannot be deleted alone, and their handle dies with a. The
    // flags are an object of type uint8, not a number, so plain takes them from another setting
    // and carries the selection over to the key at frame 0.
    EXPECT_EQ(Run(R"(
        local a, b = VEXO.VexoLayer:new(), VEXO.VexoLayer:new()
        a.fAlpha:SetValue(5, 0.5)
        a.fAlpha:SetKeyInterp(5, VEXO.INTERP_STEP, 2, 3)
        a.fAlpha:SetKeySelected(5, true)
        b.fAlpha = a.fAlpha
        b.fAlpha = b.fAlpha
        local options = a:PhysicsOptions()
        raises("invalid 'self' in function 'delete'", options.delete, options)
        a:delete()
        raises("invalid 'self' in accessing variable 'fDensity'", function() return options.fDensity end)
        assert(table.concat({b.fAlpha:GetKeyInterp(5, 0, 0, 0)}, " ") == "3 2 3")
        raises("invalid type in variable assignment", function() b.fScale = b.fAlpha end)

        local selected, plain = VEXO.InterpSetting:new(), VEXO.InterpSetting:new()
        b.fAlpha:GetKeyInterp(5, selected)
        raises("invalid type in variable assignment", function() plain.flags = 1 end)
        plain.flags = selected.flags
        b.fAlpha:SetKeyInterp(0, plain)
        assert(b.fAlpha:IsKeySelected(0) and tolua.type(plain.flags) == "uint8")
        for _, object in ipairs {b, selected, plain} do object:delete() end)"),
              "");
}

TEST_F(EngineScript, ActionsBlendFromTables) {
    NewLayer(fDoc, LT_VECTOR, "Art");
    // The action holds the value 2, so blending it alone with weight 1 gives 2 at frame 7. The
    // call writes the names back into the table as new objects, hence the same text but not the
    // same handle. Lua strings are refused where QK.String objects are expected. With a nil layer,
    // the error names BlendPoses or BlendPosesWithMode, according to the form that the arguments
    // fit.
    EXPECT_EQ(Run(R"(
        local layer = doc:Layer(0)
        layer:ActivateAction("turn")
        layer.fRotationZ:SetValue(1, 2)
        layer:ActivateAction(nil)
        local name = QK.String:new("turn")
        tolua.takeownership(name)
        local names = {name}
        layer:BlendActions(7, false, 1, names, {1})
        assert(layer.fRotationZ:GetValue(7) == 2)
        assert(not rawequal(names[1], name) and names[1]:Buffer() == "turn")

        raises("error in function 'BlendActions'", layer.BlendActions, layer, 7, false, 1, {"turn"}, {1})
        raises("error in function 'BlendActions'", layer.BlendActions, layer, 7, 0, 2, names, {1}, {0})
        raises("'BlendPoses'", layer.BlendActions, nil, 7, false, 0, {}, {})
        raises("'BlendPosesWithMode'", layer.BlendActions, nil, 7, 0, 0, {}, {}, {}))"),
              "");
}

TEST_F(EngineScript, ImpossibleParentsAndEdgesAreStoredAndHarmless) {
    fDoc.SetShape(100, 100);
    NewBoxLayer(fDoc, "Box", 1, 1, NewLayer(fDoc, LT_BONE, "Rig"));
    // Bones 0 and 1 become each other's parent, bone 2 its own, and bones 3 and 4 point outside
    // the skeleton. Walking up the parents must therefore stop on a loop as well as on a bad
    // index. The edges do the same to the shape, with a segment 99 and a curve -5 that do not
    // exist.
    EXPECT_EQ(Run(R"(
        local rig = tolua.cast(doc:Layer(0), "BoneLayer")
        local skeleton = rig:Skeleton()
        for _, parent in ipairs {1, 0, 2, 99, -7} do skeleton:AddBone(0).fParent = parent end
        skeleton:UpdateBoneMatrix()
        skeleton:IKAngleSolver(0, vec(1, 1))
        assert(skeleton:Bone(3).fParent == 99)

        local mesh = tolua.cast(rig:Layer(0), "MeshLayer"):Mesh()
        mesh:Point(0).fParent = 99
        mesh:Shape(0):AddEdge(0, 99)
        mesh:Shape(0):AddEdge(-5, 0)
        mesh:Shape(0):CountPoints()
        doc:Refresh())"),
              "");
    // Rendering walks the same bones, points and edges once more, here in the live document and
    // not in a reloaded copy.
    QK_BaseImage image;
    EXPECT_EQ(RenderSingleFrameToImage(&fDoc, 1, &image, 100, false), 0);
}

// A switch's keys choose its children by name and follow a rename: a script that gave a child a sibling's name would
// join the two children's keys for good, and the switch would never show the renamed one again.
TEST_F(EngineScript, AChildOfASwitchIsRenamedApartFromItsSiblings) {
    auto* mouth = static_cast<SwitchLayer*>(NewLayer(fDoc, LT_SWITCH, "Mouth"));
    NewLayer(fDoc, LT_VECTOR, "Open", mouth);
    NewLayer(fDoc, LT_VECTOR, "Shut", mouth);
    VexoLayer* group = NewLayer(fDoc, LT_GROUP, "Group");
    NewLayer(fDoc, LT_VECTOR, "Open", group);
    NewLayer(fDoc, LT_VECTOR, "Other", group);
    mouth->SwitchValues()->SetValue(0, "Open");
    mouth->SwitchValues()->SetValue(10, "Shut");
    // Had the first rename made both children "Open", the second would have taken the key at frame
    // 0 along to "Open 2". Child 0 is given the name it already has, which must not count as a
    // clash with itself.
    EXPECT_EQ(Run(R"(
        local mouth = tolua.cast(doc:LayerByName("Mouth"), "GroupLayer")
        mouth:Layer(1):SetName('"Open"')
        mouth:Layer(1):SetName("Open 2")
        mouth:Layer(0):SetName("Open")
        local group = tolua.cast(doc:LayerByName("Group"), "GroupLayer")
        group:Layer(1):SetName("Open"))"),
              "");
    std::unique_ptr<VexoDoc> reopened = Reloaded(fDoc);
    auto* again = static_cast<SwitchLayer*>(LayerNamed(*reopened, "Mouth"));
    ASSERT_NE(again, nullptr);
    EXPECT_STREQ(again->Layer(1)->Name(), "Open 2");
    EXPECT_STREQ(again->GetValue(0), "Open");
    EXPECT_STREQ(again->GetValue(10), "Open 2");
    EXPECT_EQ(again->ActiveChild(10), again->Layer(1));
    // Among a group's children, whom no keys choose by name, a name may come twice, as before.
    EXPECT_STREQ(AsGroup(LayerNamed(*reopened, "Group"))->Layer(1)->Name(), "Open");
}

TEST_F(EngineScript, AHandleKeptOfALayerThatWentReachesNoOtherLayer) {
    VexoLayer* group = NewLayer(fDoc, LT_GROUP, "Group");
    NewBoxLayer(fDoc, "Old", 1, 1, group);
    ASSERT_EQ(Run(R"(
        group = tolua.cast(doc:Layer(0), "GroupLayer")
        kept = tolua.cast(group:Layer(0), "MeshLayer")
        assert(kept:Name() == "Old"))"),
              "");
    {
        // A layer of another kind in the same memory: the old handle would reach it, as a vector layer.
        LayerInPlace<MeshLayer, NoteLayer> other(static_cast<MeshLayer*>(LayerNamed(fDoc, "Old")));
        // The group's child is now a note layer at the old address, so the address alone cannot
        // tell the two apart: kept must fail, and the handle fetched now must differ from it.
        EXPECT_EQ(Run(R"(
            raises("invalid 'self'", kept.Name, kept)
            raises("invalid 'self'", kept.Mesh, kept)
            local new = group:Layer(0)
            assert(new ~= kept and new:LayerType() == VEXO.LT_NOTE))"),
                  "");
    }
    // Undo puts back a copy, which scripts are given anew.
    ASSERT_EQ(Run(R"(kept = doc:Layer(0))"), "");
    // The state to return to is recorded before the removal. The pointer group is not used after
    // RemoveLayer, since what Undo brings back is another object.
    fDoc.PrepUndo(nullptr);
    fDoc.RemoveLayer(group);
    fDoc.Undo();
    EXPECT_EQ(Run(R"(
        raises("invalid 'self'", kept.Name, kept)
        assert(doc:Layer(0):Name() == "Group"))"),
              "");
}

TEST_F(EngineScript, NothingGetsTwoOwners) {
    NewBoxLayer(fDoc, "Box", 1, 1);
    // Styles are copied both ways: widening the document's style leaves the shape's alone, and the
    // shape keeps 0.5 after that style is removed. The first Set hands sub over to data, so the
    // script may no longer delete it and its handle dies with the entry "first". The entry
    // "second" still answers after that, so it is a copy.
    EXPECT_EQ(Run(R"(
        local layer = tolua.cast(doc:Layer(0), "MeshLayer")
        raises("invalid 'self'", layer.delete, layer)

        local shape = layer:Mesh():Shape(0)
        shape.fMyStyle.fName:Set("Ink")
        doc:AddStyle(shape.fMyStyle)
        local style = doc:Style("Ink")
        style.fLineWidth = 0.5
        assert(shape.fMyStyle.fLineWidth ~= 0.5)
        shape.fMyStyle = style
        doc:RemoveStyle(style)
        assert(shape.fMyStyle.fLineWidth == 0.5)
        raises("invalid 'self'", style.SetSoftEdge, style, 1)

        local data, sub = doc:Metadata(), QK.GUI.QK_Message:new()
        sub:Set("n", 3)
        data:Set("first", sub)
        data:Set("second", sub)
        sub:Set("loop", data)
        raises("invalid 'self'", sub.delete, sub)
        data:Remove("first")
        raises("invalid 'self'", sub.CountKeys, sub)
        assert(data:GetMessage("second"):GetString("n") == "3.000000"))"),
              "");
}

TEST_F(EngineScript, LayerCompsAndThreeDOptionsKeepToTheirOwners) {
    NewLayer(fDoc, LT_VECTOR, "A");
    NewLayer(fDoc, LT_VECTOR, "B");
    fDoc.AddLayerComp(std::make_unique<LayerComp>());
    // Adding a twice counts once, and applying the comp hides b, which is not in it. The options
    // are copied by value: b keeps the extruded edge, which reads as 4, and the red of 7 after a
    // goes back to no shading.
    EXPECT_EQ(Run(R"(
        local comp = doc:GetLayerComp(0)
        local a, b = tolua.cast(doc:LayerByName("A"), "MeshLayer"), tolua.cast(doc:LayerByName("B"), "MeshLayer")
        comp:AddLayer(a)
        comp:AddLayer(a)
        assert(comp:CountLayers() == 1 and comp:ContainsLayer(a) and not comp:ContainsLayer(b))
        raises("error in function 'SetName'.", comp.SetName, comp, "Look")
        raises("error in function 'AddLayer'.", comp.AddLayer, comp, nil)
        local name = QK.String:new("Look")
        tolua.takeownership(name)
        comp:SetName(name)
        assert(comp:Name() == "Look")
        doc:ApplyLayerComp(comp, LAYER_COMP_SET)
        assert(a:IsVisible() and not b:IsVisible())
        comp:RemoveLayer(a)
        assert(not comp:ContainsLayer(a) and comp:CountLayers() == 0)

        a.f3DOptions.fShadingMode = VEXO.SHADING_EXTRUDED_EDGE
        a.f3DOptions.fShadingColor.r = 7
        b.f3DOptions = a.f3DOptions
        a.f3DOptions.fShadingMode = VEXO.SHADING_NONE
        assert(b.f3DOptions.fShadingMode == 4 and b.f3DOptions.fShadingColor.r == 7)
        raises("invalid type in variable assignment", function() b.f3DOptions.fShadingColor = nil end))"),
              "");
    EXPECT_EQ(fDoc.GetLayerComp(0)->Name(), std::string("Look"));
    EXPECT_EQ(static_cast<MeshLayer*>(LayerNamed(fDoc, "B"))->f3DOptions.fShadingMode, SHADING_EXTRUDED_EDGE);
}

}  // namespace
