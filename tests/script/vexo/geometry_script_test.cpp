/*
 * Runs scripts against the engine's document, mesh, bone and layer bindings. Much of it settles
 * whether a value handed to Lua is the live object or a copy, and what comes back for an index out
 * of range, a fraction or nil. The fixture owns the document and the 3D model and lends both to
 * its host. It also collects console text, because many out-of-range calls return a harmless value
 * and report the mistake only there. Scripts check themselves; C++ then looks for the reports.
 */
#include <gmock/gmock.h>

#include "base/hooks.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh3d/m_mesh3d.h"
#include "engine/vexo_globals.h"
#include "tests/engine/support/documents.h"
#include "tests/script/support/engine_scripting.h"

namespace {

/// Scripts against a document that holds a closed box, a rig of two bones and a 3D triangle.
class GeometryScript : public testing::Test {
protected:
    // The console function appends to fConsole, which is declared before fConsoleBefore and so
    // already exists when the function is installed. The box goes in before any test adds layers,
    // which makes it layer 0.
    GeometryScript()
        : fConsoleBefore(
              QK_Lua::SetConsole([this](const char* text, rgb_color) { fConsole.append(text).append(1, '\n'); })) {
        NewBoxLayer(fDoc, "Box", 1, 1);
        OpenEngineScripting(fLua);
        LendObject(fLua, "doc", fDoc);
        LendObject(fLua, "model", fModel);
    }
    // Both handlers are shared by the process, and the console function captures this fixture, so
    // they are put back before the members are destroyed.
    ~GeometryScript() override {
        QK_Lua::SetConsole(fConsoleBefore);
        SetScriptErrorHandler(fErrorsBefore);
    }

    // Gives each chunk the locals box and mesh. It relies on layer 0 being the mesh layer made by
    // the constructor, and it adds no newline, so error line numbers stay right.
    std::string Run(const std::string& source) {
        return RunLua(fLua, "local box = tolua.cast(doc:Layer(0), 'MeshLayer') local mesh = box:Mesh() " + source);
    }

    VexoDoc fDoc;
    M_Mesh3D fModel;
    QK_Lua fLua;
    std::string fConsole;
    QK_Lua::Console fConsoleBefore;
    // Sends engine script errors to the host's PrintError, and through it to fConsole, where the
    // tests look for them. The initializer keeps the former handler for the destructor.
    ReportHandler fErrorsBefore = SetScriptErrorHandler(QK_Lua::PrintError);  // As the application does.
};

TEST_F(GeometryScript, PointsCurvesAndShapes) {
    EXPECT_EQ(Run(R"(
        local curve = mesh:Curve(0)
        local count = curve:CountPoints()
        assert(rawequal(curve:Point(-1), curve:Point(count - 1)) and rawequal(curve:Point(count), curve:Point(0)))
        assert(curve:GetCurvature(count, 0) == VEXO.SMOOTH)
        assert(not curve:IsPointOnSegment(mesh:PointID(curve:Point(0)), -1))
        local a, b = curve:PointOnSegment(0, 0.5), curve:PointOnSegment(0, 0.5)
        a.x = 99
        assert(b.x ~= 99)

        local point = mesh:Point(0)
        point.fPos.x = 0.25
        assert(mesh:Point(0).fPos.x == 0.25)

        assert(mesh:Point(1.9) == mesh:Point(1) and mesh:Point(-0.5) == mesh:Point(0))
        assert(mesh:Point(mesh:CountPoints()) == nil)
        raises("'CountPoints'", mesh.CountPoints, mesh, 1)
        assert(mesh:PointID(nil) == -1)
        local corner = box:Bounds(0).fMin  -- Keeps its collected box alive.
        collectgarbage()
        collectgarbage()
        corner.x = corner.x + 1
        local c1, c2 = mesh:SelectedCenter(), mesh:SelectedCenter()
        c1.x = 42
        assert(c2.x ~= 42)

        local shape = mesh:Shape(0)
        local first, second = shape:GetEdge(shape:CountEdges(), 7, 9)
        assert(first == 7 and second == 9)
        shape:CountPoints()
        assert(shape:GetPoint(shape:CountPoints()) == -1)
        shape:CopyStyleProperties(nil)
        shape.fMyStyle.fLineWidth = 0.125
        assert(mesh:Shape(0).fMyStyle.fLineWidth == 0.125)
        raises("invalid type in variable assignment", function() shape.fMyStyle.fFillCol = nil end)
    )"),
              "");
    // The script saw only fallback values from these calls, so the reports are the sign that the
    // bad indexes were noticed.
    EXPECT_THAT(fConsole, testing::HasSubstr("M_Curve:GetCurvature - out of range"));
    EXPECT_THAT(fConsole, testing::HasSubstr("M_Mesh:Point - out of range"));
    EXPECT_THAT(fConsole, testing::HasSubstr("M_Shape::GetEdge - out of range"));
    EXPECT_THAT(fConsole, testing::HasSubstr("M_Shape::GetPoint - out of range"));
}

// Whole-number fields cut fractions off, so a parent of 2.7 becomes 2; it is set back to 0 before
// the skeleton is used. Assigning fName directly keeps a quotation mark, while SetName removes it,
// turning a"b into ab. Passing nil where no argument is expected is refused, as nil still counts
// as an argument. The angle solver must leave the caller's target vector as it was.
TEST_F(GeometryScript, BonesAndSkeletons) {
    // The layer has to exist before the chunk starts, since the script looks it up by name.
    NewLayer(fDoc, LT_BONE, "Rig");
    EXPECT_EQ(Run(R"(
        local rig = tolua.cast(doc:LayerByName("Rig"), "BoneLayer")
        local skeleton = rig:Skeleton()
        local root, tip = skeleton:AddBone(0), skeleton:AddBone(0)
        assert(skeleton:Bone(skeleton:CountBones()) == nil and skeleton:Bone(0.9) == root)
        tip.fParent = 2.7
        assert(tip.fParent == 2)
        tip.fParent = 0
        raises("invalid type in variable assignment", function() tip.fLength = "long" end)
        raises("invalid type in variable assignment", function() tip.fAnimPos = nil end)
        assert(rawequal(root.fAnimAngle, root.fAnimAngle))
        root.fPos.x = 0.5
        assert(root.fPos.x == 0.5)
        local quoted = QK.String:new('a"b')
        tolua.takeownership(quoted)
        root.fName = quoted
        assert(root:Name() == 'a"b')
        root:SetName('a"b')
        assert(root:Name() == "ab")
        skeleton:UpdateBoneMatrix()
        raises("error in function 'UpdateBoneMatrix'", skeleton.UpdateBoneMatrix, skeleton, nil)
        local target = vec(1, 1)
        skeleton:IKAngleSolver(1, target)
        assert(target.x == 1 and target.y == 1)
        assert(skeleton:CountBoneChildren(0) == skeleton:CountBoneChildren(0, false))
        skeleton:DeleteBone(1)
        assert(skeleton:CountBones() == 1)
    )"),
              "");
}

// AddFace takes three or four corners and refuses two. A point out of range comes back as a zero
// vector, not nil, and Point returns a copy, so setting moved.x to 5 leaves the model at 1. Faces
// and materials are live objects: the count 3.6 is stored as 3, and nil given to a boolean field
// means false. The face then gets nine corners and a corner of -1, and both rebuild calls must
// still return.
TEST_F(GeometryScript, ThreeDimensionalMeshes) {
    EXPECT_EQ(Run(R"(
        model:Clear()
        assert(model:CountMaterials() == 1)
        for _, corner in ipairs {vec3(0, 0, 0), vec3(1, 0, 0), vec3(0, 1, 0), vec3(1, 1, 0)} do model:AddPoint(corner) end
        model:AddFace(0, 1, 2)
        model:AddFace(0, 1, 3, 2)
        assert(model:CountFaces() == 2 and model:Face(0).numP == 3 and model:Face(1).numP == 4)
        raises("argument #4", model.AddFace, model, 0, 1)
        local far = model:Point(model:CountPoints())
        assert(far.x == 0 and far.y == 0 and far.z == 0)
        local moved = model:Point(1)
        moved.x = 5
        assert(model:Point(1).x == 1)

        local face = model:Face(0)
        face.numP = 3.6
        assert(face.numP == 3)
        local material = model:Material(0)
        material.drawEdges = true
        material.drawEdges = nil
        assert(material.drawEdges == false)
        raises("invalid type in variable assignment", function() face.normal = nil end)
        face.numP = 9
        face.p1 = -1
        model:RebuildNormals(true)
        model:RebuildEdgeList()

        local path, access = model:Material(0):GetTexturePath()
        assert(access == nil)
        local made = model:CreateNewMaterial()
        assert(rawequal(made, model:Material(model:CountMaterials() - 1)) and model:CountMaterials() == 2)
    )"),
              "");
    // The zero vector could be mistaken for a real point at the origin, so only this report tells
    // the two apart.
    EXPECT_THAT(fConsole, testing::HasSubstr("M_Mesh3D::Point - out of range"));
}

// A group counts only its direct children, here two, but IsLayerValid also finds the leaf one
// level further down, by object or by UUID; the group itself does not count. PhysicsGravity
// returns a copy. A preview count of 500 is held to the 100 particles there are. HasToonEffect
// takes seven placeholders and gives eight results, its own answer followed by the seven values.
TEST_F(GeometryScript, GroupSwitchParticleAndImageLayers) {
    VexoLayer* group = NewLayer(fDoc, LT_GROUP, "Group");
    // Inner sits inside Group and Leaf inside Inner, so the script can tell a direct child from a
    // deeper one.
    VexoLayer* inner = NewLayer(fDoc, LT_GROUP, "Inner", group);
    NewLayer(fDoc, LT_VECTOR, "Leaf", inner);
    NewLayer(fDoc, LT_VECTOR, "Second", group);
    NewLayer(fDoc, LT_PARTICLE, "Spray");
    NewLayer(fDoc, LT_SWITCH, "Mouth");
    NewLayer(fDoc, LT_IMAGE, "Picture");
    // The note is added last because the script finds it by index, as the last layer of the
    // document.
    NewLayer(fDoc, LT_NOTE, "Note");
    EXPECT_EQ(Run(R"(
        local function get(name, class) return tolua.cast(doc:LayerByName(name), class) end
        local group, leaf = get("Group", "GroupLayer"), nil
        assert(group:CountLayers() == 2 and group:Layer(2) == nil)
        leaf = tolua.cast(group:LayerByName("Inner"), "GroupLayer"):Layer(0)
        assert(group:IsLayerValid(leaf:UUID()) and group:IsLayerValid(leaf) and not group:IsLayerValid(group:UUID()))
        assert(not group:IsLayerValid(nil) and not group:IsMyChild(nil))
        local gravity = group:PhysicsGravity()
        gravity.y = 123
        assert(group:PhysicsGravity().y ~= 123)
        raises("'SetPhysicsGravity'", group.SetPhysicsGravity, group, nil)

        local mouth = get("Mouth", "SwitchLayer")
        assert(mouth:RankViseme("MBP") == 7 and mouth:RankViseme("xyz") == 0 and mouth:PhonemeToViseme(200) == "rest")
        assert(mouth.Skeleton == nil and get("Mouth", "BoneLayer") ~= nil)

        local spray = get("Spray", "ParticleLayer")
        spray:SetNumParticles(100, 500)
        local count, preview = spray:GetNumParticles(0, 0)
        assert(count == 100 and preview == 100, count .. " " .. preview)
        raises("'GetNumParticles'", spray.GetNumParticles, spray)

        local picture = get("Picture", "ImageLayer")
        assert(picture:GetTrackingPoint(-1) == nil and picture:GetTrackingPoint(0) == nil)
        assert(picture:AddTrackingPoint(vec(0, 0), 0) == nil)
        assert(select("#", picture:HasToonEffect(0, 0, 0, 0, 0, 0, 0)) == 8)
        raises("'HasToonEffect'", picture.HasToonEffect, picture)
        picture.fAudioLevel:SetValue(0, 0.5)
        assert(picture:GetAudioLevel(0) == 0.5)
        local out = vec(7, 7)
        assert(select("#", picture:LayerToImage(vec(0, 0), out)) == 0 and out.x == 7)
        local path, access = box:FillTexture()
        assert(path == "" and access == nil)

        local last = doc:Layer(doc:CountLayers() - 1)  -- A note's name is its text.
        assert(last:LayerType() == VEXO.LT_NOTE)
        local note = tolua.cast(last, "NoteLayer")
        note:SetNoteText('"Hello"')
        assert(note:NoteText() == "Hello"))"),
              "");
    // A nil result alone would not show that the bad index was reported as well.
    EXPECT_THAT(fConsole, testing::HasSubstr("GroupLayer:Layer - out of range"));
    EXPECT_THAT(fConsole, testing::HasSubstr("ImageLayer:GetTrackingPoint - out of range"));
}

// Settings written from Lua are cut or narrowed to their C++ type: 10.9 becomes 10, -3.7 becomes
// -3, and 2.7 comes back only within 1e-6 as it is held as a float. Records such as InsertText and
// BackCol are live, so writing to a field changes the setting. Assigning a whole channel copies
// its keys: later changes to the source, and even its deletion, leave the copy alone. A channel of
// another type is refused.
TEST_F(GeometryScript, SettingsChannelsRecordsAndLayerOperations) {
    // These settings belong to the process and not to the document, so the values the script
    // overwrites are kept here. InsertText.Leading is missing from the list because the script
    // resets it itself.
    const int gridSize = VexoGlobals::GridSize;
    const rgb_color backCol = VexoGlobals::BackCol;
    const float splitWidth = VexoGlobals::PlixSplitWidth;
    // Key 99 does not exist, yet the call answers with the 0.1 and 0.5 set at frame 0 instead of
    // the zeros passed in; value -1 gives 0 although the key holds 1. There are 30 channels, so
    // asking for information on 30 is one past the end and yields the plain defaults. An action of
    // nil returns the layer to its unnamed state, where CurrentAction is empty.
    EXPECT_EQ(Run(R"(
        local G = VEXO.VexoGlobals
        G.GridSize = 10.9
        assert(G.GridSize == 10)
        G.GridSize = -3.7
        assert(G.GridSize == -3)
        G.BackCol.r = 12
        raises("invalid type in variable assignment", function() G.BackCol = nil end)
        assert(G.BackCol.r == 12)
        local leading = G.InsertText.Leading
        local record = G.InsertText
        record.Leading = leading + 1
        assert(G.InsertText.Leading == leading + 1)
        G.InsertText.Leading = leading
        G.PlixSplitWidth = 2.7
        assert(G.PlixSplitWidth ~= 2.7 and math.abs(G.PlixSplitWidth - 2.7) < 1e-6)

        local channel = VEXO.VexoLayer:new()
        tolua.takeownership(channel)
        local alpha = channel.fAlpha
        alpha:SetValue(0, 1)
        alpha:SetKeyInterp(0, VEXO.INTERP_LINEAR, 0.1, 0.5)
        local mode, first, second = alpha:GetKeyInterpByID(99, 0, 0, 0)
        assert(mode == 1 and math.abs(first - 0.1) < 1e-6 and second == 0.5, mode)
        assert(alpha:GetValueByID(-1) == 0)
        local keys = alpha:CountKeys()
        alpha.value = 3
        assert(alpha:CountKeys() == keys)

        local setting = VEXO.InterpSetting:new()
        tolua.takeownership(setting)
        assert(setting:BezierOutPercentage(0) == 0.25)

        local physics = VEXO.VexoPhysicsOptions:new()
        tolua.takeownership(physics)
        assert(physics.fPhysicsEnabled and physics.fDensity == 1 and physics.fRestitution == 0.5)
        local style = VEXO.VexoRenderStyle:new()
        tolua.takeownership(style)
        raises("invalid type in variable assignment", function() style.fFillStyle = VEXO.RS_FILL_NONE end)

        assert(channel:LayerType() == VEXO.LT_UNKNOWN and channel:UUID() ~= "" and channel:CountChannels() == 30)
        channel:ActivateAction("walk")
        assert(channel:HasAction("walk") and channel:CurrentAction() == "walk")
        channel:ActivateAction(nil)
        assert(channel:CurrentAction() == "" and channel:ActionID("run") == -1)
        assert(channel:GetLayerKeyWhen(-1) == -1 and channel:GetLayerKeyWhen(channel:CountLayerKeys()) == -1)
        channel:SetFaceCamera(true)
        assert(channel:FaceCameraMode() == VEXO.FC_CAMERA_Y)
        raises("invalid 'self' in function 'NumChannels'", channel.CountChannels, nil)
        raises("error in function 'CountChannels'", channel.CountChannels, channel, 1)
        assert(channel:Channel(99, 0, doc) == nil and channel:Channel(0, 0, nil) == nil)
        local info = VEXO.VexoLayerChannel:new()
        tolua.takeownership(info)
        channel:GetChannelInfo(30, info)
        assert(info.channelID == 0 and info.subChannelCount == 1 and not info.selectionBased)
        assert(rawequal(channel:PhysicsOptions(), channel:PhysicsOptions()))
        raises("invalid type in variable assignment", function() channel.fTranslation = channel.fRotationZ end)
        channel.fScale = channel.fScale

        local other = VEXO.VexoLayer:new()
        other.fTranslation:SetValue(4, vec3(1, 2, 3))
        channel.fTranslation = other.fTranslation
        local keys = channel.fTranslation:CountKeys()
        other.fTranslation:SetValue(9, vec3(0, 0, 0))
        other:delete()
        assert(channel.fTranslation:CountKeys() == keys and channel.fTranslation:GetValue(4).y == 2))"),
              "");
    // Both calls gave the script usable numbers, so the console text is what proves the range
    // checks ran.
    EXPECT_THAT(fConsole, testing::HasSubstr("AnimChannel:GetKeyInterpByID - out of range"));
    EXPECT_THAT(fConsole, testing::HasSubstr("AnimVal:GetValueByID - out of range"));
    // Later tests in the same process read these settings too. The checks above do not stop the
    // test when they fail, so these lines are still reached.
    VexoGlobals::GridSize = gridSize;
    VexoGlobals::BackCol = backCol;
    VexoGlobals::PlixSplitWidth = splitWidth;
}

}  // namespace
