/*
 * Runs Lua scripts inside the live program and checks what they do to it: tools worked by the
 * mouse, files given on the command line, layer scripts run as the story is drawn, and dialogs
 * that outlive the call that opened them. Script files go into the test's home folder, then the
 * window is started, clicked or drawn. Results are read from the document, from the console's
 * lines or standard streams, and from Lua globals that the scripts leave as traces. Tool scripts
 * and their folder must be in place before the start, while layer scripts are attached to layers
 * of a story already open.
 */
#include <gmock/gmock.h>
#include <tolua.h>

#include <map>
#include <mutex>
#include <sstream>
#include <string>
#include <utility>
#include <vector>

#include "app/shell/status_bar.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/main_layer.h"
#include "app/view/plix_tool_view.h"
#include "app/view/plix_view.h"
#include "engine/layer/group/group_layer.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "engine/vexo_globals.h"
#include "gui/keys/qk_key_binding_manager.h"
#include "gui/widgets/qk_tool_bar.h"
#include "script/binder/lua_handles.h"
#include "script/gui/qk_lua_console.h"
#include "script/gui/qki_console_view.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/synthetic_input.h"
#include "tests/script/support/lua_fixture.h"
#include "tests/support/found.h"
#include "tests/support/project_paths.h"

namespace {

/// The program, with the test scripts in the user's scripts folder and a list that puts the test tool among the Move
/// tools, which get a button.
class ScriptsInWindow : public AppTest {
protected:
    // The order matters: the files and the folder's path come first and the start last, because
    // the tests expect the tools and the menu script to be there at once, without a reload.
    void SetUp() override {
        AppTest::SetUp();
        const std::string content = fHome.Path("content");
        for (const char* name : {"tool/test_add_point.lua", "tool/test_failing.lua", "menu/test_new_layer.lua"})
            fHome.Write("content/scripts/" + std::string(name),
                        ReadWholeFile(SourcePath("tests/app/tools/scripts/" + std::string(name))));
        // The list names a tool by its file without the ending, while the program and its
        // shortcuts know it by its table: test_add_point here is TestAddPoint in the tests. The
        // failing tool is not listed, yet its error is still expected in the console.
        fHome.Write("content/scripts/tool/_tool_list.txt",
                    "/* zephra_version 1 */\ngroup \"/Tools/Group/Move=Move\"\ntool test_add_point\n");
        VexoGlobals::EditableFilesDir = content.c_str();
        Start();
    }

    // Looked up anew at each call rather than kept, and dereferenced without a check, so it is for
    // use once the window is up.
    static MainLayer& Layer() { return *Window().GetMainLayer(); }
};

TEST_F(ScriptsInWindow, AClickInTheEditViewReachesThePickedTool) {
    ScriptManager& scripts = *AppHost::Current().Scripts();
    ASSERT_NE(scripts.Tool(0), nullptr);
    EXPECT_EQ(scripts.Tool(0)->fTableName, "TestAddPoint");
    // One menu script was copied in by the fixture, and one is counted: the two tool scripts do
    // not add to it.
    EXPECT_EQ(scripts.CountMenuScripts(), 1);
    // The user may give the tool a shortcut.
    const QK_KeyBinding* binding = QK_KeyBindingManager::SharedMgr()->BindingForAction("[TOOL]TestAddPoint");
    ASSERT_NE(binding, nullptr);
    EXPECT_EQ(binding->fActionDesc, "Test: add a point");

    // The failing tool told the user.
    ASSERT_NE(QK_LuaConsole::gConsole, nullptr);
    // The failing script is looked for in the first line kept, so nothing else may print to the
    // console before it while the program starts. Only the file's name is searched for, not its
    // whole path.
    EXPECT_NE(First(QK_LuaConsole::gConsole->View().Lines()).fText.View().find("test_failing.lua"), std::string::npos);

    QK_ToolBar* moveBar = Layer().ToolView()->fMoveBar;
    // The one tool in the list has button 0 of the Move bar. The point lies 5 to the right of and
    // below the button's corner, so that the click lands inside it and not on its edge.
    Click({moveBar, moveBar->GetButtonRect(0).LeftTop() + QK_Point(5, 5)});
    EXPECT_EQ(Layer().CurTool(), scripts.Tool(0));
    EXPECT_STREQ(Layer().GetStatusBar()->TextLeft(), "Click to add a point");

    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0);
    auto* art = static_cast<MeshLayer*>(NewLayer(*Doc(), LT_VECTOR, "Art", panel));
    // A tool's context works on the selected layer, so the new layer must be selected before the
    // drag.
    Doc()->SetSelLayer(art);
    PlixView* view = Layer().CurEditView();
    Drag({view, QK_Point(200, 150)}, {view, QK_Point(260, 170)});
    Settle();
    SaveScreenshot(&Window(), "tool_script_click");

    // The count is of the whole mesh, which is why the test draws on a layer it has just made and
    // not on one that may hold artwork.
    EXPECT_EQ(art->Mesh()->GetNumPoints(), 2);
    EXPECT_TRUE(Doc()->IsDirty());
    // The script keeps a global list of the callbacks it got. Only the ends are checked, the first
    // beginning with "down" and the last with "up", since the number of moves between them is up
    // to the window.
    EXPECT_EQ(RunLua(scripts, "assert(calls[1]:find('^down') and calls[#calls]:find('^up'))"), "");
}

// A tool whose callback fails at every move of the mouse in a drag says so once, with a count: a line for each move
// pushed every earlier error out of the console's lines. A different error after it is a line of its own.
TEST_F(AppTest, AToolFailingAtEveryMoveOfTheMouseSaysSoOnceWithACount) {
    fHome.Write("content/scripts/tool/test_failing_move.lua", R"lua(
        ScriptName = "TestFailingMove"
        TestFailingMove = {}
        function TestFailingMove:Name() return "Failing move (test)" end
        function TestFailingMove:OnMouseDown(context, event) error("the press failed") end
        function TestFailingMove:OnMouseMoved(context, event) error("the move failed") end
        function TestFailingMove:OnMouseUp(context, event) error("the release failed") end)lua");
    fHome.Write("content/scripts/tool/_tool_list.txt",
                "/* zephra_version 1 */\ngroup \"/Tools/Group/Move=Move\"\ntool test_failing_move\n");
    VexoGlobals::EditableFilesDir = fHome.Path("content").c_str();
    Start();
    MainLayer& layer = *Window().GetMainLayer();
    // No button is clicked in this test: the only tool in the list is expected to be current from
    // the start.
    ASSERT_NE(layer.CurTool(), nullptr);
    ASSERT_EQ(layer.CurTool()->fTableName, "TestFailingMove");

    PlixView* view = layer.CurEditView();
    // Twice what the console can hold, so that a line for each move would be certain to push out
    // the error of the press, even if the window merged some of the moves.
    constexpr int kMoves = 2 * int(QKi_ConsoleView::kMaxLines);
    PressMouse({view, QK_Point(100, 100)});
    // Counting from 1 makes the first move leave the point of the press. Then x grows by one each
    // time and y by one at every fourth, so no two moves share a point: move 8 goes to (108, 102).
    for (int move = 1; move <= kMoves; ++move)
        MoveMouse({view, QK_Point(100 + move, 100 + move / 4)});
    ReleaseMouse({view, QK_Point(100 + kMoves, 100 + kMoves / 4)});
    Settle();

    ASSERT_NE(QK_LuaConsole::gConsole, nullptr);
    std::vector<std::string> shown;
    for (const QKi_ConsoleView::Line& line : QK_LuaConsole::gConsole->View().Lines())
        shown.emplace_back(line.Shown().View());
    // Lua shortens a long path from its start.
    const std::string tool = "/test_failing_move.lua";
    // One line for the press, one for all the moves together and one for the release. This must
    // stop the test when it fails, as the lines are read by index below.
    ASSERT_EQ(shown.size(), 3u) << testing::PrintToString(shown);
    EXPECT_THAT(shown[0], testing::EndsWith(tool + ":5: the press failed"));
    // Each move that reached the tool is counted, however many the window made of the ones given.
    EXPECT_THAT(shown[1], testing::HasSubstr(tool + ":6: the move failed (repeated "));
    EXPECT_THAT(shown[1], testing::EndsWith(" times)"));
    // The count is kept beside the line's text. It passes the console's limit only if more than
    // half of the moves given reached the tool.
    EXPECT_GT(QK_LuaConsole::gConsole->View().Lines()[1].fTimes, int(QKi_ConsoleView::kMaxLines));
    EXPECT_THAT(shown[2], testing::EndsWith(tool + ":7: the release failed"));
}

TEST_F(ScriptsInWindow, AfterAReloadTheNextDocumentGetsTheNewCopyOfThePickedTool) {
    QK_ToolBar* moveBar = Layer().ToolView()->fMoveBar;
    Click({moveBar, moveBar->GetButtonRect(0).LeftTop() + QK_Point(5, 5)});
    // Serves only to show that a tool was picked before the reload. It is not used afterwards,
    // when the new copy is recognised by asking the script manager for its first tool.
    const ToolScript* before = Layer().CurTool();
    ASSERT_NE(before, nullptr);
    Send(Msg::ReloadToolsAndBrushes);
    // Between the reload and the next document no tool is current, so code that runs in that time
    // must expect a null here.
    EXPECT_EQ(Layer().CurTool(), nullptr);
    Send(Msg::NewEmptyDocument);
    ASSERT_NE(Layer().CurTool(), nullptr);
    EXPECT_EQ(Layer().CurTool(), AppHost::Current().Scripts()->Tool(0));
    EXPECT_EQ(Layer().CurTool()->fTableName, "TestAddPoint");
}

TEST_F(AppTest, ALuaFileOnTheCommandLineRunsOnANewDocument) {
    const std::string saved = fHome.Path("made.plix");
    // The path is put between Lua's long brackets, where a backslash or a quote stands for itself
    // and needs no escape. Saving is the last step, so once the file is there the page has been
    // added.
    const std::string script = fHome.Write("story.lua", R"(
        function VexoScript(context)
            VEXO.PlixUtils:AddPage(context.document, 1, 1)
            context:FileSaveAs([[)" + saved + R"(]])
        end)");
    Start(script);
    ASSERT_TRUE(WaitFor([&] { return QK_Path(saved.c_str()).FileExists(); }));
    // The new document starts with one page and the script adds one.
    EXPECT_EQ(PlixUtils::CountPages(Doc()), 2);
    EXPECT_FALSE(Doc()->IsDirty());
}

// The camera holds the moves of the page shown: deleting that page hands it to the next, and a story keeps its last.
TEST_F(AppTest, AScriptThatDeletesThePagesShownLeavesTheLastWithItsOwnCamera) {
    const std::string saved = fHome.Path("made.plix");
    // The zoom key is set at frame 10 while the first page is shown. With the added page there are
    // two; the first deletion takes the page with the key, and the second, which reads
    // context.page anew, meets the last page and must leave it.
    const std::string script = fHome.Write("story.lua", R"(
        function VexoScript(context)
            context.document.fCameraZoom:SetValue(10, 3)
            VEXO.PlixUtils:AddPage(context.document, 1, 1)
            context:DeleteLayer(context.page)
            context:DeleteLayer(context.page)
            context:FileSaveAs([[)" + saved + R"(]])
        end)");
    Start(script);
    ASSERT_TRUE(WaitFor([&] { return QK_Path(saved.c_str()).FileExists(); }));
    EXPECT_EQ(PlixUtils::CountPages(Doc()), 1);
    EXPECT_NE(PlixUtils::CurrentPage(Doc()), nullptr);
    EXPECT_FALSE(Doc()->fCameraZoom.HasKey(10)) << "the page left shown with the deleted page's camera";
}

TEST_F(AppTest, ALayerScriptWorksOnItsOwnLayerWhicheverLayerIsSelected) {
    Start();
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0);
    VexoLayer* scripted = NewLayer(*Doc(), LT_VECTOR, "Scripted", panel);
    VexoLayer* other = NewLayer(*Doc(), LT_VECTOR, "Other", panel);
    // The script leaves two traces: the name of the layer it was given, and a turn of that layer
    // about Z at the frame being drawn.
    const std::string script = fHome.Write("own.lua", R"(
        function LayerScript(context)
            seen = context.layer:Name()
            context.layer.fRotationZ:SetValue(context.layerFrame, 1)
        end)");
    scripted->SetLayerScript(script.c_str());
    // Another layer, the group around both, and no selection at all. The cast gives the null the
    // same type as the other two, without which the list in braces has no single element type.
    for (VexoLayer* selected : {other, panel, static_cast<VexoLayer*>(nullptr)}) {
        Doc()->SetSelLayer(selected);
        // Cleared before each draw, so that the name found afterwards was set in this pass. The
        // turn is not reset, and stays on the scripted layer from one pass to the next.
        ASSERT_EQ(RunLua(*AppHost::Current().Scripts(), "seen = nil"), "");
        DrawTheStory();
        EXPECT_EQ(RunLua(*AppHost::Current().Scripts(), "assert(seen == 'Scripted', tostring(seen))"), "");
        EXPECT_EQ(other->fRotationZ.GetValue(0), 0.0f) << "the selected layer was turned";
        EXPECT_EQ(scripted->fRotationZ.GetValue(0), 1.0f);
    }
}

TEST_F(AppTest, ALayerScriptIsToldThatItCannotChangeTheLayersOrTheStoryThatTheWindowIsDrawing) {
    Start();
    const std::string other = fHome.Path("other.plix");
    const char* const calls[] = {
        "context:DeleteLayer(context.layer)",
        "context:DeleteMultipleLayers()",
        "context.document:Undo()",
        "context.document:Redo()",
        "context:FileNew()",
        "context:DuplicateLayer(context.layer)",
        "context.document:DuplicateLayer(context.layer)",
        "context:CreateNewLayer(VEXO.LT_VECTOR)",
        "context:PlaceLayerBehindAnother(context.layer, nil)",
        "context:FileSaveAs([[OTHER]])",
    };
    VexoDoc* const doc = Doc();
    auto* panel = static_cast<GroupLayer*>(PlixUtils::GetPanel(PlixUtils::CurrentPage(doc), 0));
    for (const std::string call : calls) {
        SCOPED_TRACE(call);
        std::string body = call;
        // Only the save call holds the five capital letters that are replaced by the path. The
        // search heeds case, so the "Another" in PlaceLayerBehindAnother is left alone.
        if (const size_t at = body.find("OTHER"); at != std::string::npos)
            body.replace(at, 5, other);
        // The call under test stands between two marks. With "ran" set and "reached" not, the
        // script did start and the call raised an error that ended it, rather than quietly doing
        // nothing.
        const std::string script =
            fHome.Write("layer.lua", "function LayerScript(context) ran = true " + body + " reached = true end");
        ASSERT_EQ(RunLua(*AppHost::Current().Scripts(), "ran = nil"), "");
        // Undo would take the layer away, and redo bring it back anew.
        doc->PrepUndo(nullptr);
        VexoLayer* art = NewLayer(*doc, LT_VECTOR, "Art", panel);
        doc->SetSelLayer(art);
        // Counted anew in each pass and after the layer is added, because the layers of earlier
        // passes stay in the panel: each pass begins with one more than the last.
        const int layers = panel->CountLayers();
        art->SetLayerScript(script.c_str());

        DrawTheStory();
        // Checked first, and fatally: had the script replaced the document, the panel and the
        // layer used below would belong to one that is no longer open.
        ASSERT_EQ(Doc(), doc);
        ASSERT_TRUE(doc->IsLayerValid(art));
        EXPECT_EQ(panel->CountLayers(), layers);
        EXPECT_FALSE(QK_Path(other.c_str()).FileExists());
        ASSERT_NE(QK_LuaConsole::gConsole, nullptr);
        EXPECT_NE(Last(QK_LuaConsole::gConsole->View().Lines()).fText.View().find("a layer script cannot"),
                  std::string::npos);
        EXPECT_EQ(RunLua(*AppHost::Current().Scripts(), "assert(ran and not reached)"), "");
        art->SetLayerScript("");
    }
}

TEST_F(AppTest, ALayerScriptThatRunsOnAndOnIsStoppedAndTheWindowDrawsTheStory) {
    Start();
    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0);
    // Each script counts its calls before it begins to loop. In the third the count stands outside
    // the function, so there it tells how often the file was loaded, and a second try at loading
    // it would show as 2.
    const char* const scripts[] = {
        "function LayerScript(context) calls = (calls or 0) + 1 while true do end end",
        // Catching the error does not let it go on.
        "function LayerScript(context) calls = (calls or 0) + 1 while true do pcall(function() while true do end end) "
        "end end",
        // Nor does a file that never gets as far as defining the function.
        "calls = (calls or 0) + 1 while true do end function LayerScript(context) end",
    };
    for (const std::string source : scripts) {
        SCOPED_TRACE(source);
        ASSERT_EQ(RunLua(*AppHost::Current().Scripts(), "calls = nil"), "");
        const std::string script = fHome.Write("endless.lua", source);
        // A layer of its own for each script, so that the stop given to one does not bear on the
        // next.
        VexoLayer* art = NewLayer(*Doc(), LT_VECTOR, "Art", panel);
        art->SetLayerScript(script.c_str());
        // The first draw gets the script stopped; the other two would run it again if the stop
        // were forgotten, raising the count above 1.
        for (int draw = 0; draw < 3; ++draw)
            DrawTheStory();
        ASSERT_NE(QK_LuaConsole::gConsole, nullptr);
        EXPECT_NE(Last(QK_LuaConsole::gConsole->View().Lines())
                      .fText.View()
                      .find(script + ": the layer script ran for "
                                     "too long"),
                  std::string::npos);
        // Once stopped, it is not asked again.
        EXPECT_EQ(RunLua(*AppHost::Current().Scripts(), "assert(calls == 1, tostring(calls))"), "");
        art->SetLayerScript("");
    }
}

/// A script run from the command line that leaves a modeless dialog open, whose button calls `Use(kept)` with what
/// the script kept of its call: `keep(context)` gives it.
class KeptByADialog : public AppTest {
protected:
    // Both arguments are spliced in after a "return", so each must be a Lua expression; callers
    // that need statements wrap them in a function called on the spot. The value of the first is
    // computed while the context is alive and stored in the dialog, and the second runs at each
    // press. The button is a global so that the test can find it, and "reached" is set before the
    // use, which may raise an error.
    void Start(const std::string& keep, const std::string& use) {
        AppTest::Start(fHome.Write("kept.lua", R"(
            function VexoScript(context)
                local dialog = QK.GUI.SimpleDialog("Kept", {kept = (function(context) return )" +
                                                   keep + R"( end)(context)})
                function dialog:HandleMessage(what)
                    if what == VEXO.MSG_BASE then
                        reached = true
                        print((function(kept) return )" +
                                                   use + R"( end)(self.kept))
                    end
                end
                button = QK.GUI.Button("Use", VEXO.MSG_BASE)
                dialog:GetLayout():AddChild(button)
                dialog:DoModeless()
            end)"));
        // The script runs some time after the start, and until then there is no button. Having one
        // is not enough: it can be clicked only once it is in a window.
        ASSERT_TRUE(WaitFor([this] { return Button() && Button()->Window(); }));
    }

    /// What the script reported on standard error, as it does when run from the command line.
    std::string PressTheButton() {
        // Capturing begins after the dialog is up, so the text returned holds only what this press
        // caused. Settling before the capture ends gives the script time to handle the click.
        testing::internal::CaptureStderr();
        Click(Button());
        Settle();
        const std::string errors = testing::internal::GetCapturedStderr();
        EXPECT_EQ(RunLua(Scripts(), "assert(reached)"), "");
        return errors;
    }

    /// Closes the story without saving it, then presses the button: what the script printed, and what it reported.
    std::pair<std::string, std::string> PressOnceTheStoryIsClosed() {
        // The answer must be ready beforehand, since the question about saving comes up while the
        // close is being handled.
        fAlerts->WillPress(1);  // do not save
        Send(Msg::Close);
        EXPECT_EQ(Doc(), nullptr);
        testing::internal::CaptureStdout();
        // The press captures standard error for itself inside this capture of standard output. It
        // has to be finished before the output is fetched in the next line, or its printing would
        // be missed.
        const std::string errors = PressTheButton();
        return {testing::internal::GetCapturedStdout(), errors};
    }

    static ScriptManager& Scripts() { return *AppHost::Current().Scripts(); }

    // Finds the script's button through its global, anew at each call, and gives null while there
    // is none. The Lua lock is held from the push to the pop, so that no other thread works on the
    // stack in between, and the pop leaves the stack as it was.
    static QK_View* Button() {
        const std::lock_guard lock(QK_Lua::gLuaLock);
        lua_getglobal(Scripts(), "button");
        auto* button = static_cast<QK_View*>(LuaObjectAt(Scripts(), -1));
        lua_pop(Scripts(), 1);
        return button;
    }
};

TEST_F(KeptByADialog, AContextIsGoneOnceItsCallHasReturned) {
    // The context was made on the stack of the call that opened the dialog.
    Start("context", "kept.document:Name()");
    // The story is still open here, so only the end of the call can have made the context invalid.
    // The error comes from reading "document", a variable, before Name is ever called, hence this
    // wording.
    EXPECT_THAT(PressTheButton(), testing::HasSubstr("invalid 'self' in accessing variable"));
}

TEST_F(KeptByADialog, ADocumentAndTheMeshAndSkeletonOfItsLayersAreGoneOnceTheUserHasClosedIt) {
    // The mesh and the skeleton are tried under pcall, whose second result, printed, is either the
    // value or the error's text. The document comes last and without pcall, so its error leaves
    // the handler and goes to standard error.
    Start(R"({doc = context.document,
              mesh = context:LayerAsVector(context:CreateNewLayer(VEXO.LT_VECTOR)):Mesh(),
              skeleton = context:LayerAsBone(context:CreateNewLayer(VEXO.LT_BONE)):Skeleton()})",
          R"((function()
                 print(select(2, pcall(function() return kept.mesh:CountPoints() end)))
                 print(select(2, pcall(function() return kept.skeleton:CountBones() end)))
                 return kept.doc:Name()
             end)())");
    // A press while the story is open shows that what was kept still works, so the failures after
    // the close are due to the close.
    EXPECT_EQ(PressTheButton(), "");
    const auto [output, errors] = PressOnceTheStoryIsClosed();
    // The script calls CountPoints and CountBones, but the messages carry the names GetNumPoints
    // and GetNumBones.
    EXPECT_THAT(output, testing::HasSubstr("invalid 'self' in function 'GetNumPoints'"));
    EXPECT_THAT(output, testing::HasSubstr("invalid 'self' in function 'GetNumBones'"));
    EXPECT_THAT(errors, testing::HasSubstr("invalid 'self' in function 'Name'"));
}

TEST_F(KeptByADialog, ThePointsCurvesAndBonesOfAClosedStoryAreGoneWithIt) {
    // Two points are needed: the lone one at index 0 and the one appended to it at index 1 make
    // the curve 0 whose point 1 is kept. The curve and the points are reached by two ways each,
    // from the mesh and from one another.
    Start(R"((function()
                 local mesh = context:LayerAsVector(context:CreateNewLayer(VEXO.LT_VECTOR)):Mesh()
                 local at = QK.Vector2:new_local()
                 mesh:AddLonePoint(at, 0)
                 at.x = 0.5
                 mesh:AppendPoint(at, 0)
                 at:delete()
                 local skeleton = context:LayerAsBone(context:CreateNewLayer(VEXO.LT_BONE)):Skeleton()
                 skeleton:AddBone(0)
                 return {point = mesh:Point(0), curve = mesh:Curve(0), curvePoint = mesh:Curve(0):Point(1),
                         pointCurve = mesh:Point(1):Curve(0, 0), bone = skeleton:Bone(0)}
             end)())",
          R"((function()
                 local function report(name, use) print(name, select(2, pcall(use, kept[name]))) end
                 report("point", function(point) point:SetPos(point.fPos, 0) end)
                 report("curve", function(curve) return curve:CountPoints() end)
                 report("curvePoint", function(point) return point.fSelected end)
                 report("pointCurve", function(curve) return curve.fClosed end)
                 report("bone", function(bone) return bone:Name() end)
             end)())");
    EXPECT_EQ(PressTheButton(), "");
    const auto [printed, errors] = PressOnceTheStoryIsClosed();
    // Nothing is expected here even though every use fails: each runs under pcall, so the error
    // texts are printed with the results.
    EXPECT_EQ(errors, "");
    std::istringstream output(printed);
    std::map<std::string, std::string> reports;
    // Lua's print puts a tab between its arguments and ends the line, so a name is read up to the
    // tab and its report up to the line's end.
    for (std::string name, report; std::getline(output, name, '\t') && std::getline(output, report);)
        reports[name] = report;
    for (const char* name : {"point", "curve", "curvePoint", "pointCurve", "bone"})
        EXPECT_THAT(reports[name], testing::HasSubstr("invalid 'self'")) << name;
}

TEST_F(ScriptsInWindow, AToolThatDeletesThePressedLayerLeavesTheMouseUpUnharmed) {
    ScriptManager& scripts = *AppHost::Current().Scripts();
    QK_ToolBar* moveBar = Layer().ToolView()->fMoveBar;
    Click({moveBar, moveBar->GetButtonRect(0).LeftTop() + QK_Point(5, 5)});
    ASSERT_EQ(Layer().CurTool(), scripts.Tool(0));
    // Replaces one callback in the tool's own table, while the tool stays picked. The press then
    // deletes the layer it was made on, and the rest of the drag goes on without that layer.
    ASSERT_EQ(RunLua(scripts, "function TestAddPoint:OnMouseDown(context) context:DeleteLayer(context.layer) end"), "");

    VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0);
    VexoLayer* art = NewLayer(*Doc(), LT_VECTOR, "Art", panel);
    Doc()->SetSelLayer(art);
    PlixView* view = Layer().CurEditView();
    Drag({view, QK_Point(200, 150)}, {view, QK_Point(260, 170)});
    Settle();
    // The layer is gone by now, so its pointer is only handed over or compared, and must not be
    // followed.
    EXPECT_FALSE(Doc()->IsLayerValid(art));
    EXPECT_NE(Doc()->SelLayer(), art);
}

TEST_F(ScriptsInWindow, AToolThatStartsANewDocumentOnThePressLeavesItShownAndHearsNoMoveMeanwhile) {
    ScriptManager& scripts = *AppHost::Current().Scripts();
    QK_ToolBar* moveBar = Layer().ToolView()->fMoveBar;
    Click({moveBar, moveBar->GetButtonRect(0).LeftTop() + QK_Point(5, 5)});
    // "pressing" is true only while FileNew runs inside the press. A move that reaches the tool in
    // that time is noted, and would start yet another document within the first; the ordinary
    // moves of the drag find it false and do nothing.
    ASSERT_EQ(RunLua(scripts, R"(
        function TestAddPoint:OnMouseDown(context) pressing = true context:FileNew() pressing = false end
        function TestAddPoint:OnMouseMoved(context)
            if pressing then
                movedWhilePressing = true
                context:FileNew()
            end
        end)"),
              "");

    // Closing the document takes the page tabs away from under the mouse, which the window reports as a move.
    const QK_Point where = Layer().CurEditView()->Frame().LeftTop() + QK_Point(200, 150);
    // Aimed at the window, at a point worked out beforehand, and not at the edit view: the press
    // replaces the document that view shows, so the view may not last until the release.
    Drag({&Window(), where}, {&Window(), where + QK_Point(30, 10)});
    Settle();
    ASSERT_NE(Layer().CurEditView(), nullptr);
    // The view must show the document that the press started, not the one it closed.
    EXPECT_EQ(Layer().CurEditView()->Doc(), Doc());
    EXPECT_EQ(Layer().CurTool(), scripts.Tool(0));
    EXPECT_EQ(RunLua(scripts, "assert(not movedWhilePressing)"), "");
}

}  // namespace
