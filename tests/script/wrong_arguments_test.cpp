// Calls everything that is bound with every kind of wrong argument. A Lua error and a result both pass.

#include <sanitizer/lsan_interface.h>
#include <tolua.h>

#include <set>
#include <utility>

#include "base/io/qk_secure_access.h"
#include "base/util/sanitizers.h"
#include "engine/document/layer_comp.h"
#include "engine/layer/image/tracking_point.h"
#include "engine/layer/mesh3d/mesh3d_layer.h"
#include "engine/layer/note/note_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh3d/m_mesh3d.h"
#include "engine/skeleton/skeleton.h"
#include "engine/style/m_style.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "gui/window/toolkit_hooks.h"
#include "script/binder/lua_member.h"
#include "tests/engine/support/documents.h"
#include "tests/figure/support/figure_fixtures.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/scripted_file_dialogs.h"
#include "tests/script/support/engine_scripting.h"
#include "tests/support/temp_dir.h"

namespace {

/// An object of each class, by type name. It is fetched for each call, as the call before may have destroyed it.
constexpr const char* kSamples = R"lua(
    local gui = QK.GUI
    local function layer(name) return function() return tolua.cast(doc:LayerByName(name), name) end end
    local mesh = function() return layer("MeshLayer")():Mesh() end
    local skeleton = function() return layer("BoneLayer")():Skeleton() end
    local function expression(source)
        return load("local mesh, skeleton, layer, gui = ... return " .. source)
    end
    samples = {}
    for name in ("MeshLayer AudioLayer NoteLayer ImageLayer GroupLayer BoneLayer SwitchLayer ParticleLayer Mesh3DLayer"):gmatch("%S+") do
        samples[name] = layer(name)
    end
    for name, source in pairs {
        VexoDoc = "doc", M_Mesh3D = "model", QK_Graphics = "graphics", QK_SecureAccess = "access",
        TrackingPoint = "tracker", ZelkoActorGroup = "layer('Mesh3DLayer')():GetZelkoActorGroup(0)", VexoLayer = "doc:LayerByName('MeshLayer')", LayerComp = "doc:GetLayerComp(0)",
        M_Mesh = "mesh()", M_Point = "mesh():Point(0)", M_Curve = "mesh():Curve(0)", M_Shape = "mesh():Shape(0)",
        M_PointGroup = "mesh():Group(0)", M_Style = "doc:Style(0)", M_Skeleton = "skeleton()",
        M_Bone = "skeleton():Bone(0)", M_Face3D = "model:Face(0)", M_Material3D = "model:Material(0)",
        AnimChannel = "doc.fCameraZoom", AnimVal = "doc.fCameraZoom", AnimVec2 = "doc.fCameraPanTilt",
        AnimVec3 = "doc.fCameraTrack", AnimString = "doc.fTimelineMarkers", AnimBool = "doc:Layer(0).fFlipH",
        AnimColor = "doc:Layer(0).fLayerColor", Mesh3DOptions = "layer('MeshLayer')().f3DOptions",
        uint8 = "VEXO.InterpSetting:new().flags", VexoFillRenderStyle = "doc:GlobalRenderStyle().fFillStyle",
        VexoLineRenderStyle = "doc:GlobalRenderStyle().fLineStyle", QK_Path = "model:Material(0).texturePath",
        VexoLayerRenderStyle = "doc:GlobalRenderStyle().fLayerStyle",
        InsertTextParams = "VEXO.VexoGlobals.InsertText", QK_SimpleDialog = "gui.SimpleDialog('x', {})",
        QK_Dialog = "gui.SimpleDialog('x', {})", QK_LayoutView = "gui.SimpleDialog('x', {}):GetLayout()",
        QK_View = "gui.Divider(true)", QK_BaseWidget = "gui.Divider(true)", QK_DynamicText = "gui.DynamicText('x')",
        QK_Button = "gui.Button('x')", QK_CheckBox = "gui.CheckBox('x')", QK_RadioButton = "gui.RadioButton('x')",
        QK_TextControl = "gui.TextControl(9, 'x')", QK_Menu = "gui.Menu('x')", QK_PopupMenu = "gui.PopupMenu(9)",
        QK_PopupDialog = "gui.PopupDialog('x')", QK_TextList = "gui.TextList(50, 50)",
        QK_ColorSwatch = "gui.ColorSwatch(true)", QK_AngleWidget = "gui.AngleWidget()",
        QK_Slider = "gui.Slider(50, true, true)", QK_ScrollBar = "gui.ScrollBar(50, true, 0)",
    } do
        local fetch = expression(source)
        samples[name] = function() return fetch(mesh, skeleton, layer, gui) end
    end

    function sample(kind, number)
        if kind == "number" then return number end
        if kind == "boolean" then return number ~= 0 end
        if kind == "string" then return "x" end
        if kind == "table" then return {} end
        local found, object = pcall(samples[kind])
        return found and object or nil
    end

    local function call(f, kinds, number, count, place, wrong)
        local arguments = {}
        for i, kind in ipairs(kinds) do arguments[i] = sample(kind, number) end
        arguments[place or 0] = wrong
        return pcall(f, table.unpack(arguments, 1, count))
    end

    function sweep(f, kinds)
        local reached = false
        for _, number in ipairs {-1, 99, 0 / 0, 1, 0} do reached = call(f, kinds, number, #kinds) or reached end
        for count = 0, #kinds + 1 do call(f, kinds, 0, count) end
        for place = 1, #kinds do
            call(f, kinds, 0, #kinds, place, nil)
            for _, wrong in ipairs {true, 1, "x", {}, print, io.stdout, rgb(1, 2, 3), doc.fCameraRoll} do
                call(f, kinds, 0, #kinds, place, wrong)
            end
        end
        -- The sample layer is the document's to delete.
        assert(reached or f == VEXO.VexoLayer.delete, "even the right arguments were refused")
    end)lua";

/// What the samples are taken from.
struct Scene {
    explicit Scene(lua_State* state) {
        // This one mesh supplies the samples for points, curves, shapes and groups, each fetched
        // as number 0. The bone layer likewise needs its one bone for Bone(0).
        M_Mesh* mesh = NewBoxLayer(fDoc, "MeshLayer", 1, 1)->VectorMesh();
        mesh->SelectAll();
        mesh->AddGroup("x");
        NewLayer(fDoc, LT_BONE, "BoneLayer")->Skeleton()->AddBone(0);
        // Each layer is named after its class, because the samples use one word both to find the
        // layer and to cast it. A layer under another name would leave its class without a sample.
        const std::pair<int, const char*> kOthers[] = {{LT_AUDIO, "AudioLayer"},   {LT_NOTE, "NoteLayer"},
                                                       {LT_IMAGE, "ImageLayer"},   {LT_GROUP, "GroupLayer"},
                                                       {LT_SWITCH, "SwitchLayer"}, {LT_PARTICLE, "ParticleLayer"}};
        for (const auto& [type, name] : kOthers) {
            VexoLayer* layer = NewLayer(fDoc, type, name);
            // A child gives calls on a group something to reach when they are passed the index 0.
            if (layer->IsGroupType())
                NewBoxLayer(fDoc, "x", 1, 1, layer);
            if (type == LT_NOTE)
                static_cast<NoteLayer*>(layer)->SetNoteText(name);
        }
        // The figure folder is set before the layer loads its source, which lies in the same
        // temporary folder.
        VexoGlobals::ZelkoAppDir = MakeFigureFolder(fFigures.Path()).c_str();
        NewLayer<Mesh3DLayer>(fDoc, "Mesh3DLayer")
            ->SetSourceMesh(fFigures.Write("arm.zl3", ArmFigureText()).c_str(), false);
        // The samples fetch style 0 and comp 0 from the document, so one of each must exist.
        fDoc.AddStyle(std::make_unique<M_Style>());
        fDoc.AddLayerComp(std::make_unique<LayerComp>());
        for (const QK_Vector3 corner : {QK_Vector3(0, 0, 0), {1, 0, 0}, {0, 1, 0}})
            fModel.AddPoint(corner);
        // The three points make one triangle, the Face(0) of the samples.
        fModel.AddFace(0, 1, 2);

        // These names are the globals that the sample expressions use. Every new scene lends its
        // own objects under them, so the samples, which are fetched anew for each call, come from
        // the current scene.
        LendObject(state, "doc", fDoc);
        LendObject(state, "model", fModel);
        LendObject(state, "graphics", fGraphics);
        LendObject(state, "access", fAccess);
        LendObject(state, "tracker", fTracker);
    }

    // The setting is global and would go on naming the temporary folder, which is deleted along
    // with fFigures after this body has run.
    ~Scene() { VexoGlobals::ZelkoAppDir = fSavedFigures; }

    TempDir fFigures;
    // Initialized before the constructor's body runs, so it holds the folder that was set before
    // the scene put in its own.
    QK_Path fSavedFigures = VexoGlobals::ZelkoAppDir;
    VexoDoc fDoc;
    M_Mesh3D fModel;
    // Stands before fGraphics, which is constructed on it and destroyed ahead of it.
    QK_BaseImage fImage{16, 16};
    QK_Graphics fGraphics{fImage};
    QK_SecureAccess fAccess{QK_Path("x"), nullptr, true};
    TrackingPoint fTracker{0};
};

std::string KindOf(const LuaSlot& slot) {
    switch (slot.kind) {
        case LuaKind::Integer:
        case LuaKind::Number: return "number";
        case LuaKind::Boolean: return "boolean";
        case LuaKind::Text: return "string";
        // The samples are kept under plain class names, so the six characters of "const " are cut
        // off: "const M_Mesh" is looked up as "M_Mesh".
        case LuaKind::Object: return std::string_view(slot.type).starts_with("const ") ? slot.type + 6 : slot.type;
        case LuaKind::Address: return "QK_Point";
        default: return "table";
    }
}

/// A chunk that sweeps one form of a member.
std::string SweepOf(const LuaMember& member, const LuaForm& form) {
    const std::string name = "['" + member.name + "']";
    // A method is taken straight from its class table, and its object is the first of the swept
    // arguments. The other roles need a function around them or another table. A class function is
    // given its class table in front of the swept arguments. A field has a setter, whose form has
    // no results, and a getter. A class field is no function at all, so reading and assigning it
    // are wrapped in one, and the assignment puts the old value back for the calls that follow.
    std::string function = member.scope + name;
    if (member.role == LuaRole::ClassFunction)
        function = "function(...) return " + function + "(" + member.scope + ", ...) end";
    else if (member.role == LuaRole::Field)
        function = member.scope + (form.results.empty() ? "['.set']" : "['.get']") + name;
    else if (member.role == LuaRole::ClassField && form.parameters.empty())
        function = "function() return " + function + " end";
    else if (member.role == LuaRole::ClassField)
        function = "function(value) local old = " + function + " " + function + " = value " + function + " = old end";

    // Two numbers give "'number', 'number', ", and Lua accepts the comma at the end of a table.
    std::string kinds;
    for (const LuaSlot& slot : form.parameters)
        kinds += "'" + KindOf(slot) + "', ";
    return "sweep(" + function + ", {" + kinds + "})";
}

/// Each class that has a plain constructor is its own source of samples.
std::string ConstructedSamples(lua_State* state) {
    std::string chunk;
    for (const LuaMember* member : LuaCatalog(state)) {
        if (member->name != "new")
            continue;
        // The "or" keeps a sample that the table already has, so this chunk must run after the one
        // that fills samples. The constructor is called without arguments; if it refuses that,
        // sample() catches the error and gives nil.
        const std::string entry = std::string("samples.") + member->type;
        chunk += entry + " = " + entry + " or function() return " + member->scope + ":new() end ";
    }
    return chunk;
}

/// The parameter is the start of the names of the tables to sweep.
class WrongArguments : public GuiTest, public testing::WithParamInterface<const char*> {};

TEST_P(WrongArguments, NeverCrash) {
#if PANELVIA_ADDRESS_SANITIZER
    // Objects that scripts made may still be around when the test ends, so allocations made during
    // it are left out of the leak check.
    const __lsan::ScopedDisabler scriptsOwnWhatTheyMake;
#endif
    // These are skipped by name, whatever their scope, since a call to them would hold up the
    // sweep.
    const std::set<std::string> kWaiting = {"Alert", "DoModal", "Snooze"};
    const ScriptedFileDialogs cancelled;
    // The former hook is kept, to be put back at the end of the test.
    const auto showWarning = std::exchange(gToolkitHooks.showWarning, [](auto...) {});  // Of missing pictures.
    QK_Lua lua;
    OpenEngineScripting(lua);
    ASSERT_EQ(RunLua(lua, kSamples + (' ' + ConstructedSamples(lua))), "");

    int swept = 0;
    for (const LuaMember* member : LuaCatalog(lua)) {
        // The scope is matched by its beginning, so "QK" also takes in the tables below it, such
        // as QK.GUI. Members without a scope match none of the parameters.
        if (!member->scope.starts_with(GetParam()) || kWaiting.contains(member->name) || member->forms.empty())
            continue;
        // A sweep may delete or spoil anything it reaches, so each member gets a new scene. The
        // forms of one member share it.
        const Scene scene(lua);
        if (member->role == LuaRole::Method) {
            // Without an object of its class, a method would only be called on nil, and the sweep
            // would tell little about it. This names the class that lacks a sample.
            ASSERT_EQ(RunLua(lua, std::string("assert(sample('") + member->type + "'))"), "") << member->scope;
        }
        // A form with two parameters is called 27 times: 5 times with the numbers -1, 99, NaN, 1
        // and 0, 4 times with 0 to 3 arguments, and 9 times for each place with nil or a value of
        // another sort. At least one of the first five calls must succeed, or the sweep only
        // proved that everything is refused.
        for (const LuaForm& form : member->forms)
            EXPECT_EQ(RunLua(lua, SweepOf(*member, form)), "") << member->scope << ' ' << member->name;
        ++swept;
    }
    // A parameter that matches no table would otherwise pass without a single call.
    EXPECT_GT(swept, 0);
    // The sweep also assigns to global settings, so they are set up anew for the tests that follow
    // in this process.
    VexoGlobals::InitializeGlobals();
    gToolkitHooks.showWarning = showWarning;
}

// Each name makes a test of its own, so a failure tells which group of tables it came from.
INSTANTIATE_TEST_SUITE_P(Tables, WrongArguments, testing::Values("QK", "VEXO", "InsertTextParams"));

}  // namespace
