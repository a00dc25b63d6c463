/*
 * Runs ScriptManager over real Lua files and checks which scripts it loads, in what order, and
 * what their callbacks do. A test writes files into a built-in and a user folder, passes both to
 * UseFolders, reloads, and looks at the resulting ToolScript and MenuScript objects. Scripts leave
 * their findings in Lua globals, which the test then reads with an assert run through the same
 * manager. Console output is collected in a list, so script errors can be checked too.
 */
#include <gmock/gmock.h>

#include "app/messages.h"
#include "app/support_folders.h"
#include "app/tools/menu_script.h"
#include "app/tools/mouse_event.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_list.h"
#include "app/tools/tool_script.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/keys/qk_key_binding_manager.h"
#include "gui/window/qk_cursor.h"
#include "media/image/qk_image_io.h"
#include "tests/app/support/fake_app_host.h"
#include "tests/engine/support/documents.h"
#include "tests/script/support/lua_fixture.h"
#include "tests/support/project_paths.h"
#include "tests/support/temp_dir.h"

using testing::ElementsAre;
using testing::HasSubstr;

namespace {

const QK_Path kShipped = SourcePath("resources/Support/" + std::string(kScriptsFolder)).c_str();
const QK_Path kTestScripts = SourcePath("tests/app/tools/scripts").c_str();

/// A manager whose console is a list, over folders that a test chooses.
class ScriptManagerTest : public testing::Test {
protected:
    // Swaps the console for one that appends to fConsole and keeps the previous one. This happens
    // in the initialiser list, before fScripts is built, so whatever the manager prints from its
    // construction on is collected.
    ScriptManagerTest()
        : fConsoleBefore(QK_Lua::SetConsole([this](const char* text, rgb_color) { fConsole.emplace_back(text); })) {
        VexoGlobals::InitializeGlobals();
    }
    // The console function captures this, so the earlier one has to be put back before the members
    // go away.
    ~ScriptManagerTest() override { QK_Lua::SetConsole(fConsoleBefore); }

    // Returns the error text, and an empty string when the source ran through. An assert given a
    // second argument therefore shows the actual value when it fails.
    std::string Lua(const std::string& source) { return RunLua(fScripts, source); }

    // A null entry in the manager's list stands for a gap between tools. It is reported as
    // "spacer" so that the position of gaps can be checked as well.
    std::vector<std::string> ToolNames() const {
        std::vector<std::string> names;
        for (int index = 0; index < fScripts.CountTools(); ++index)
            names.push_back(fScripts.Tool(index) ? fScripts.Tool(index)->fTableName.Buffer() : "spacer");
        return names;
    }

    // Returns null if no loaded tool has this table, which is how a test sees that a script was
    // left out. Entries are tested for null first because spacers share the list.
    ToolScript* ToolNamed(const char* table) const {
        for (int index = 0; index < fScripts.CountTools(); ++index) {
            if (fScripts.Tool(index) && fScripts.Tool(index)->fTableName == table)
                return fScripts.Tool(index);
        }
        return nullptr;
    }

    // The order of these members matters: the list must exist before the console that writes to
    // it, and both before the manager.
    std::vector<std::string> fConsole;
    QK_Lua::Console fConsoleBefore;
    ScriptManager fScripts;
    TempDir fBuiltIn;
    TempDir fUser;
};

/// The shipped folder with the test scripts as the user's.
class ToolProtocolTest : public ScriptManagerTest {
protected:
    // UseFolders only chooses the folders; the scripts are read by ReloadScripts. The current
    // frame is 12, so a key made by a tool can be told from one at frame 0.
    void SetUp() override {
        fScripts.UseFolders(kShipped, kTestScripts);
        fScripts.ReloadScripts();
        fLayer = static_cast<MeshLayer*>(NewLayer(fDoc, LT_VECTOR, "Art"));
        fDoc.SetSelLayer(fLayer);
        fDoc.SetCurFrame(12);
    }

    VexoDoc fDoc;
    FakeAppHost fHost{&fDoc};
    MeshLayer* fLayer = nullptr;
};

TEST_F(ToolProtocolTest, APressAddsAKeyedPointAndEveryCallbackSeesTheDrag) {
    ToolScript& tool = *ToolNamed("TestAddPoint");
    EXPECT_EQ(tool.fName, "Add Point (test)");
    EXPECT_EQ(tool.fLabel, "Test: add a point");
    EXPECT_EQ(tool.fBeginnerDescription, "Click to add a point");
    EXPECT_EQ(tool.fVersion, "???");
    EXPECT_FALSE(tool.fIsOneClick);
    EXPECT_EQ(tool.fGroupLabel, "Other");

    MouseEvent event;
    event.pt = event.startPt = {30, 40};
    event.vec = event.startVec = {0.25f, -0.5f};
    {
        // The press gets an interface that is gone before the drag continues with another one.
        // Whatever a tool remembers between callbacks has to live in its Lua table or globals, not
        // in the interface.
        ScriptInterface context(&fDoc, nullptr);
        tool.OnMouseDown(&context, &event);
    }
    // Only the current pixel position moves on. startPt stays at 30, 40, which the recorded calls
    // show as "from 30", and vec keeps the place of the press.
    event.pt = {35, 41};
    ScriptInterface context(&fDoc, nullptr);
    tool.OnMouseMoved(&context, &event);
    tool.OnMouseUp(&context, &event);

    // A single added point arrives as two, the ends of a new edge. Both must have a key at the
    // current frame and lie at the press position.
    ASSERT_EQ(fLayer->Mesh()->GetNumPoints(), 2);
    for (const auto& point : fLayer->Mesh()->Points()) {
        EXPECT_TRUE(point->fAnimPos.HasKey(12));
        EXPECT_EQ(point->fAnimPos.GetValue(12), QK_Vector2(0.25f, -0.5f));
    }
    EXPECT_TRUE(fDoc.IsDirty());
    EXPECT_EQ(Lua("assert(samePlace)"), "");
    EXPECT_EQ(Lua(R"(assert(table.concat(calls, ",") == "down 30 40,moved 35 41 from 30,up 35 41"))"), "");
    // The whole drag makes exactly one call to the host, however many callbacks ran.
    EXPECT_THAT(fHost.fCalls, ElementsAre("UpdateSelChannels"));
}

TEST_F(ToolProtocolTest, AOneClickToolThatSelectsAnotherLayerReportsItOnce) {
    ToolScript& tool = *ToolNamed("TestOneClick");
    EXPECT_TRUE(tool.fIsOneClick);
    NewLayer(fDoc, LT_VECTOR, "Second");
    // Starts on the second layer, so the first run has a selection to change to the first layer.
    fDoc.SetSelLayer(fDoc.Layer(1));
    ScriptInterface context(&fDoc, nullptr);
    tool.Run(&context);
    // The second run finds the layer already selected. Only a real change is reported, so two runs
    // give one LayersChanged, while the Lua counter shows that both took place.
    tool.Run(&context);
    EXPECT_EQ(fDoc.SelLayer(), fDoc.Layer(0));
    EXPECT_THAT(fHost.TakeCodes(), ElementsAre(Msg::LayersChanged));
    EXPECT_EQ(Lua("assert(runs == 2)"), "");
}

TEST_F(ToolProtocolTest, AFailingScriptReachesTheConsoleAndIsLeftOut) {
    // The script failed while SetUp was loading the folder, so its message is already in the list,
    // with file name and line. The other scripts still load.
    EXPECT_EQ(ToolNamed("TestFailing"), nullptr);
    ASSERT_FALSE(fConsole.empty());
    EXPECT_THAT(fConsole.front(), HasSubstr("test_failing.lua:5"));
    // The shipped tools come in the order of their list, and the unlisted ones after them.
    EXPECT_THAT(
        ToolNames(),
        ElementsAre("QK_Move", "QK_Camera", "QK_VideoTracking", "QK_TranslatePoints", "QK_AddPanel", "QK_CutPanels",
                    "QK_Text", "QK_Freehand", "QK_AddPoint", "QK_CreateShape", "QK_SelectShape", "QK_Eyedropper",
                    "QK_SelectBone", "QK_ManipulateBones", "QK_OffsetBone", "QK_BoneStrength", "QK_BindLayer",
                    "QK_BindPoints", "QK_FollowCurve", "QK_CurveProfile", "TestAddPoint", "TestOneClick"));
}

TEST_F(ToolProtocolTest, AMenuScriptRunsAndKeepsItsPreferencesOverAReload) {
    ASSERT_EQ(fScripts.CountMenuScripts(), 1);
    MenuScript& script = *fScripts.MenuScriptAt(0);
    EXPECT_EQ(script.fLabel, "New test layer");
    {
        ScriptInterface context(&fDoc, nullptr);
        script.Run(&context);
    }
    EXPECT_EQ(fDoc.CountLayers(), 2);
    EXPECT_STREQ(fDoc.SelLayer()->Name(), "Made by a menu script");
    // Undo removes the layer but does not touch the script's own count, which lives in its Lua
    // table.
    fDoc.Undo();
    EXPECT_EQ(fDoc.CountLayers(), 1);

    // The first run brought the count to 1. If the reload started from a fresh table the next run
    // would give 1 again, not 2. The script is fetched anew afterwards, as the reference above
    // belongs to the earlier load.
    fScripts.ReloadScripts();
    ScriptInterface context(&fDoc, nullptr);
    fScripts.MenuScriptAt(0)->Run(&context);
    EXPECT_EQ(Lua("assert(TestNewLayer.made == 2, TestNewLayer.made)"), "");
}

TEST_F(ScriptManagerTest, TableAnswersOfTheWrongKindKeepTheirDefaults) {
    fBuiltIn.Write("tool/odd.lua", R"(
        ScriptName = "Odd"
        Odd = {}
        function Odd:Name() return 42 end
        function Odd:UILabel() return {} end
        function Odd:BeginnerDescription() return {} end
        function Odd:IsEnabled(context) error("not today") end
        function Odd:IsBeginnerScript() return nil end
        function Odd.OnMouseDown(self, context, event) seen = {self == Odd, tolua.type(context)} end)");
    fScripts.UseFolders(fBuiltIn.Path(), "");
    fScripts.ReloadScripts();
    ToolScript& tool = *fScripts.Tool(0);
    EXPECT_EQ(tool.fName, "42");
    EXPECT_EQ(tool.fLabel, "<No Label>");
    EXPECT_EQ(tool.fBeginnerDescription, "");
    EXPECT_EQ(tool.fBeginnerDisabledDescription, "???");
    // An IsEnabled that raises an error leaves the tool enabled, and the error goes to the console
    // instead of the caller.
    EXPECT_TRUE(tool.IsEnabled(nullptr));
    ASSERT_FALSE(fConsole.empty()) << "the error went past the console";
    EXPECT_THAT(fConsole.back(), HasSubstr("not today"));
    EXPECT_FALSE(tool.IsBeginnerScript());

    VexoDoc doc;
    ScriptInterface context(&doc, nullptr);
    MouseEvent event;
    // The script declares this function with a dot and an explicit self. It still gets its own
    // table first, so both styles of declaration work.
    tool.OnMouseDown(&context, &event);
    EXPECT_EQ(Lua("assert(seen[1] and seen[2] == 'ScriptInterface')"), "");
}

TEST_F(ScriptManagerTest, UserFilesReplaceBuiltInOnesAndMenusLoadInTheirOrder) {
    // Builds the smallest valid script, a name and an empty table. The table name tells which
    // folder's file was loaded when two files share a path.
    const auto menu = [](const char* table) { return "ScriptName = '" + std::string(table) + "' " + table + " = {}"; };
    fBuiltIn.Write("menu/a.lua", menu("BuiltInA"));
    fBuiltIn.Write("menu/b.lua", menu("BuiltInB"));
    fUser.Write("menu/b.lua", menu("UserB"));
    fBuiltIn.Write("menu/Shared/s.lua", menu("BuiltInShared"));
    fBuiltIn.Write("menu/Shared/t.lua", menu("BuiltInSharedT"));
    // Built-in menus are searched one folder deep, so this file must not appear. The user's
    // Shared/Nested further down is found.
    fBuiltIn.Write("menu/Shared/Deeper/x.lua", menu("NeverSearched"));
    fUser.Write("menu/Shared/t.lua", menu("UserSharedT"));
    fUser.Write("menu/Shared/Nested/n.lua", menu("UserNested"));
    fBuiltIn.Write("menu/Zed/z.lua", menu("BuiltInZed"));
    fUser.Write("menu/Mine/m.lua", menu("UserMine"));
    fBuiltIn.Write("menu/notes.txt", "not a script");

    // Names one tool that exists, a spacer, and a tool with no file. The last is passed over
    // without leaving a gap.
    fBuiltIn.Write("tool/_tool_list.txt",
                   "/* zephra_version 2 */\ngroup \"/Tools/Group/Move=Move\"\n"
                   "color 200 200 200 255\ntool pick\nspacer\ntool gone\n");
    fBuiltIn.Write("tool/pick.lua", "ScriptName = 'BuiltInPick' BuiltInPick = {}");
    fUser.Write("tool/pick.lua", "ScriptName = 'UserPick' UserPick = {}");
    fBuiltIn.Write("tool/extra.lua", "ScriptName = 'Extra' Extra = {}");
    fUser.Write("tool/mine.lua", "ScriptName = 'Mine' Mine = {}");
    fScripts.UseFolders(fBuiltIn.Path(), fUser.Path());
    fScripts.ReloadScripts();

    std::vector<std::string> menus;
    for (int index = 0; index < fScripts.CountMenuScripts(); ++index)
        menus.push_back(fScripts.MenuScriptAt(index)->fTableName.Buffer());
    // The user's b.lua and Shared/t.lua stand exactly where the built-in files would have been.
    // After the top level come Mine, Shared and Zed, with the nested folder ahead of the files in
    // Shared.
    EXPECT_THAT(menus, ElementsAre("BuiltInA", "UserB", "UserMine", "UserNested", "BuiltInShared", "UserSharedT",
                                   "BuiltInZed"));

    // The listed tool comes first, in the user's version; tools that the list does not name follow
    // its entries. The spacer takes index 1, so Extra is at 2.
    EXPECT_THAT(ToolNames(), ElementsAre("UserPick", "spacer", "Extra", "Mine"));
    const ToolScript& pick = *fScripts.Tool(0);
    // The label is the part of the group entry after the equals sign; the key keeps the entry
    // whole.
    EXPECT_EQ(pick.fGroupLabel, "Move");
    EXPECT_EQ(pick.fGroupKey, "/Tools/Group/Move=Move");
    // The list says 200 and the tool gets 220, so colours are changed on loading and not taken as
    // written. An unlisted tool gets the widget fill colour.
    EXPECT_EQ(pick.fColor, (rgb_color{220, 220, 220, 255}));
    EXPECT_EQ(fScripts.Tool(2)->fGroupLabel, "Other");
    EXPECT_EQ(fScripts.Tool(2)->fColor, QK_ColorOps::WidgetFill);
}

TEST_F(ScriptManagerTest, ToolImagesLieBesideTheFileAndASmallIconIsDoubled) {
    QK_ImageIo::InitImageLoader();
    const auto picture = [this](const std::string& name, int side) {
        const QK_BaseImage pixels(side, side, 32);
        // Writing an empty file first gives the path in the tool folder, and SaveImage then fills
        // it. ASSERT_EQ needs a function that returns void, which this lambda does.
        const std::string path = fBuiltIn.Write("tool/" + name, "");
        ASSERT_EQ(QK_ImageIo::SaveImage(path.c_str(), &pixels, QK_ImageIo::Format_PNG, 100), kResultOk);
    };
    picture("small.png", 12);
    picture("small_cursor.png", 8);
    picture("large.png", 12);
    picture("large_cursor.png", 16);
    picture("large_large.png", 40);
    for (const char* name : {"small", "large", "bare"})
        fBuiltIn.Write("tool/" + std::string(name) + ".lua",
                       std::string("ScriptName = '") + name + "' " + name + " = {}");
    fScripts.UseFolders(fBuiltIn.Path(), "");
    fScripts.ReloadScripts();

    const ToolScript& small = *ToolNamed("small");
    // No separate large picture exists, so the 12 pixel icon is doubled to 24. Below, "large" has
    // one of 40 pixels, which is used at its own size.
    EXPECT_EQ(small.fLargeIcon.Width(), 24);
    EXPECT_EQ(small.fLargeIcon.Height(), 24);
    EXPECT_TRUE(small.fCursorImage.IsValid());
    // The 8 pixel cursor picture is loaded but makes no cursor; the 16 pixel one of the other tool
    // does.
    EXPECT_EQ(small.fCursor, nullptr);
    const ToolScript& large = *ToolNamed("large");
    EXPECT_EQ(large.fLargeIcon.Width(), 40);
    EXPECT_NE(large.fCursor, nullptr);
    // A tool without pictures still loads, only with invalid icons.
    const ToolScript& bare = *ToolNamed("bare");
    EXPECT_FALSE(bare.fIcon.IsValid());
    EXPECT_FALSE(bare.fLargeIcon.IsValid());
}

TEST_F(ScriptManagerTest, UtilityScriptsRunTheProgramsFirstAndTheUsersInstead) {
    // Each script adds its letter to one global, so the final text records which files ran and in
    // what order.
    const auto note = [](const char* text) { return std::string("order = (order or '') .. '") + text + "'"; };
    fBuiltIn.Write("utility/a.lua", note("A"));
    fBuiltIn.Write("utility/b.lua", note("B"));
    fBuiltIn.Write("utility/readme.txt", "order = 'not a script'");
    fUser.Write("utility/b.lua", note("b"));
    fUser.Write("utility/c.LUA", note("c"));
    fScripts.UseFolders(fBuiltIn.Path(), fUser.Path());
    fScripts.ReloadUtilityScripts();
    // A runs, b replaces B in its place, and the user's own c comes last, its upper-case extension
    // accepted. Had the text file been run, it would have overwritten the whole record.
    EXPECT_EQ(Lua("assert(order == 'Abc', order)"), "");
}

TEST_F(ScriptManagerTest, AMenuScriptThatOpensANewDocumentIsCheckedOnTheNewOne) {
    fBuiltIn.Write("menu/new.lua", R"(
        ScriptName = "MakeNew"
        MakeNew = {}
        function MakeNew:Run(context) context:FileNew() seen = context.layer:Name() end)");
    fScripts.UseFolders(fBuiltIn.Path(), "");
    fScripts.ReloadScripts();
    auto shown = std::make_unique<VexoDoc>();
    shown->SetSelLayer(NewLayer(*shown, LT_VECTOR, "Old"));
    FakeAppHost host(shown.get());
    host.fOnMessage = [&](QK_Message& message) {
        if (message.fWhat != Msg::NewEmptyDocument)
            return;
        // Destroys the old document while the menu script is still running. Anything compared
        // after the run must come from the interface's new document, as the layer selected before
        // the run no longer exists.
        shown = std::make_unique<VexoDoc>();
        shown->SetSelLayer(NewLayer(*shown, LT_VECTOR, "New"));
        host.fDoc = shown.get();
    };
    ScriptInterface context(shown.get(), nullptr);
    ASSERT_EQ(fScripts.CountMenuScripts(), 1);
    fScripts.MenuScriptAt(0)->Run(&context);
    EXPECT_EQ(context.fDoc, shown.get());
    EXPECT_EQ(Lua("assert(seen == 'New', seen)"), "");
    // The change of selection is reported after the new document was asked for, once the script
    // has returned.
    EXPECT_THAT(host.TakeCodes(), ElementsAre(Msg::NewEmptyDocument, Msg::LayersChanged));
}

TEST_F(ScriptManagerTest, AnOlderUserListGivesWayOrIsBroughtUpToDate) {
    const std::string builtInList = "/* zephra_version 2 */ group Move tool qk_a tool qk_b";
    fBuiltIn.Write("tool/_tool_list.txt", builtInList);
    fUser.Write("tool/_tool_list.txt", "/* zephra_version 1 */ group Move tool qk_b tool mine");
    for (const char* name : {"qk_a", "qk_b", "mine"})
        fBuiltIn.Write("tool/" + std::string(name) + ".lua",
                       std::string("ScriptName = '") + name + "' " + name + " = {}");
    fScripts.UseFolders(fBuiltIn.Path(), fUser.Path());

    // Without automatic updating the newer built-in list is used in place of the user's. It does
    // not name "mine", so that tool falls to the end under Other, and a copy of the built-in list
    // is put beside the user's for reference.
    VexoGlobals::AutoUpdateToolList = false;
    fScripts.ReloadScripts();
    EXPECT_THAT(ToolNames(), ElementsAre("qk_a", "qk_b", "mine"));
    EXPECT_EQ(fScripts.Tool(2)->fGroupLabel, "Other");
    EXPECT_EQ(ReadWholeFile(fUser.Path("tool/_reference_tool_list.txt")), builtInList);

    // Now the user's list is itself updated: it gains qk_a, keeps "mine" in the group Move, and is
    // written back with version 2. Reading it from disk below shows that the change was saved.
    VexoGlobals::AutoUpdateToolList = true;
    fScripts.ReloadScripts();
    EXPECT_THAT(ToolNames(), ElementsAre("qk_a", "qk_b", "mine"));
    EXPECT_EQ(fScripts.Tool(2)->fGroupLabel, "Move");
    ToolList written(fUser.Path("tool/_tool_list.txt").c_str());
    ASSERT_TRUE(written.Read());
    EXPECT_EQ(written.fVersion, 2);
}

TEST_F(ScriptManagerTest, AFileWithoutScriptNameIsReportedAndDoesNotTakeThePreviousName) {
    fBuiltIn.Write("menu/a.lua", "ScriptName = 'First' First = {}");
    // a.lua loads first and sets the global ScriptName. Unless that is cleared before each file,
    // b.lua would pass for a second "First" and the count would be 2.
    fBuiltIn.Write("menu/b.lua", "Second = {}");
    fScripts.UseFolders(fBuiltIn.Path(), "");
    fScripts.ReloadScripts();
    EXPECT_EQ(fScripts.CountMenuScripts(), 1);
    EXPECT_THAT(fConsole, ElementsAre("b.lua: ScriptName not found"));
}

TEST_F(ScriptManagerTest, FolderNamesReachTheModulePathAsTextAlone) {
    // Pasted into Lua source, this name would end the program.
    const std::string odd = fBuiltIn.Path() + "/x\" .. os.exit(3) .. \"]] os.exit(3) --[[";
    ASSERT_TRUE(QK_Path(odd.c_str()).CreateDirs());
    fScripts.UseFolders(odd.c_str(), "");
    fScripts.ReloadScripts();
    // The folder name contains "]]", which would close an ordinary Lua long string, so the test
    // quotes it with [==[. The end of cpath is compared as plain text, without patterns.
    EXPECT_EQ(Lua("folder = [==[" + odd +
                  "]==] local tail = ';' .. folder .. '/modules/?.so' assert(package.cpath:sub(-#tail) == tail)"),
              "");
}

TEST_F(ScriptManagerTest, APlainScriptGetsTheInterface) {
    const std::string path = fBuiltIn.Write("story.lua", "function VexoScript(context) frameSeen = context.frame end");
    VexoDoc doc;
    doc.SetCurFrame(7);
    ScriptInterface context(&doc, nullptr);
    // Needs no folders or reload: the file is run from its path and its global VexoScript is then
    // called with the interface.
    fScripts.RunPlainScript(path.c_str(), &context);
    EXPECT_EQ(Lua("assert(frameSeen == 7)"), "");
}

TEST_F(ScriptManagerTest, ToolsJoinAKeyBindingTreeOnceInTheirGroup) {
    fBuiltIn.Write("tool/_tool_list.txt", "group \"/Tools/Group/Move=Move\" tool a");
    fBuiltIn.Write("tool/a.lua", "ScriptName = 'A' A = {} function A:UILabel() return 'Tool A' end");
    fScripts.UseFolders(fBuiltIn.Path(), "");
    fScripts.ReloadScripts();
    QK_KeyBinding root(true);
    root.fProductSupported = root.fPlatformSupported = true;
    // The second pass meets the entries of the first and must add none, so there is still one
    // group with one tool.
    for (int pass = 0; pass < 2; ++pass)
        fScripts.AdjustKeyBindings(&root, "Pro Panelvia");
    ASSERT_EQ(root.fChildren.size(), 1u);
    const QK_KeyBinding& group = *root.fChildren.front();
    // Keys are built from fixed parts: a prefix with the group entry up to its equals sign, and
    // for a tool a prefix with its table name. The visible text is the label, "Tool A".
    EXPECT_EQ(group.fGroupNameKey, "[TOOLGROUP]/Tools/Group/Move");
    EXPECT_EQ(group.fGroupName, "Move");
    ASSERT_EQ(group.fChildren.size(), 1u);
    EXPECT_EQ(group.fChildren.front()->fActionDescKey, "[TOOL]A");
    EXPECT_EQ(group.fChildren.front()->fActionDesc, "Tool A");
}

TEST_F(ScriptManagerTest, CompiledModulesLoadFromTheModulesFolder) {
    ASSERT_TRUE(QK_Path(fBuiltIn.Path("modules").c_str()).CreateDir());
    // The file name has to match the name given to require, which looks for modules/?.so in the
    // folder passed to UseFolders.
    ASSERT_TRUE(QK_Path(PV_TEST_MODULE).CopyFile(fBuiltIn.Path("modules/pv_test_module.so").c_str()));
    fBuiltIn.Write("utility/use.lua", "local m = require('pv_test_module') answer = m.twice(21)");
    fScripts.UseFolders(fBuiltIn.Path(), "");
    fScripts.ReloadScripts();
    // The utility script that sets this global was run by ReloadScripts, with the module path
    // already in place.
    EXPECT_EQ(Lua("assert(answer == 42)"), "");
}

TEST_F(ScriptManagerTest, LayerScriptsGetAnInterfaceOnTheirDocument) {
    const std::string path =
        fBuiltIn.Write("layer.lua", "function LayerScript(context) seen = {context.document, context.view} end");
    VexoDoc doc;
    VexoLayer* layer = NewLayer(doc, LT_VECTOR, "Scripted");
    layer->SetLayerScript(path.c_str());
    // No interface is passed in: the manager makes one on the layer's own document. It has no
    // view, so a layer script finds nil there.
    EXPECT_TRUE(fScripts.RunLayerScript(*layer));
    EXPECT_EQ(Lua("assert(seen[1]:Layer(0):Name() == 'Scripted' and seen[2] == nil)"), "");
}

}  // namespace
