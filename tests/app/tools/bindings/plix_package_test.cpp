/*
 * Runs short Lua scripts against C++ objects lent to the script manager, and checks the results
 * from both sides. SetUp builds the story and lends the objects under global names; each test
 * passes a script to Lua and expects an empty string back, which means that every assert in it
 * held. Some tests then look at the C++ objects to see that what the script assigned has reached
 * them.
 */
#include <gmock/gmock.h>

#include "app/shell/document_files.h"
#include "app/tools/key_event.h"
#include "app/tools/mouse_event.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/script_prefs.h"
#include "base/message/qk_message.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/vexo_globals.h"
#include "tests/app/support/fake_app_host.h"
#include "tests/engine/support/documents.h"
#include "tests/script/support/engine_scripting.h"
#include "tests/support/temp_dir.h"

namespace {

/// The application's package, with a story, its interface, a mouse event, a key event and preferences lent to Lua
/// as `doc`, `context`, `mouse`, `key` and `prefs`.
class PlixPackageTest : public testing::Test {
protected:
    // The order matters: the globals come before the story, and the story before the host and the
    // context, which are given a plain pointer to it. The fixture keeps ownership.
    void SetUp() override {
        VexoGlobals::InitializeGlobals();
        fDoc = NewStoryDocument();
        fHost.fDoc = fDoc.get();
        fContext.emplace(fDoc.get(), nullptr);
        LendObject(fScripts, "doc", *fDoc);
        LendObject(fScripts, "context", *fContext);
        LendObject(fScripts, "mouse", fMouse);
        LendObject(fScripts, "key", fKey);
        LendObject(fScripts, "prefs", fPrefs);
    }

    // Returns an empty string when the script runs to its end, so comparing with "" also shows the
    // reason in the test's output when it does not.
    std::string Lua(const std::string& source) { return RunLua(fScripts, source); }

    // Members are destroyed in reverse order, so the context and the host go before the story they
    // were given, and the script manager goes last.
    ScriptManager fScripts;
    std::unique_ptr<VexoDoc> fDoc;
    FakeAppHost fHost;
    // Optional because it needs the story, which exists only once SetUp has run.
    std::optional<ScriptInterface> fContext;
    MouseEvent fMouse;
    ToolKeyEvent fKey;
    // Must stay above fPrefs, which is initialised with its address.
    QK_Message fPrefsMessage;
    ScriptPrefs fPrefs{&fPrefsMessage};
};

TEST_F(PlixPackageTest, TheApplicationsClassesJoinThoseOfTheEngine) {
    // Localize is given a path with the text after the equals sign, and that text is what comes
    // back here.
    EXPECT_EQ(Lua(R"(
        for _, name in ipairs({"PlixView", "XGraphics", "PlixUtils", "MouseEvent", "KeyEvent", "InputDeviceEvent",
                               "QK_FontPreview", "QK_MeshPreview", "ScriptInterface", "ScriptPrefs", "M_Mesh"}) do
            assert(type(VEXO[name]) == "table", name)
        end
        assert(VEXO.MSG_BASE == -10000)
        for _, name in ipairs({"Redraw", "NewKeyframe", "Localize", "FontPreview", "MeshPreview"}) do
            assert(type(VEXO[name]) == "function", name)
        end
        assert(VEXO.Localize("/Controls/Import/Import=Import") == "Import"))"),
              "");
}

TEST_F(PlixPackageTest, TheInterfaceChecksItsArgumentsAndFieldsAsTheEngineDoes) {
    // Reading a field from the class table, or calling a method with nil first, leaves no valid
    // object. Argument numbers count the object itself: in CreateShape(context, true, false, nil)
    // the nil is number 4. GetInt is called without its last argument, which is reported as '[no
    // object]' and not as nil.
    EXPECT_EQ(Lua(R"(
        assert(context.document == doc and context.frame == 0 and context.page ~= nil)
        context.frame = 9
        raises("invalid 'self' in accessing variable 'fFrame'", function() return VEXO.ScriptInterface.frame end)
        raises("invalid 'self' in function 'CheckIfLocked'", context.CheckIfLocked, nil, nil, true)
        assert(context:CheckIfLocked(nil, false) == false)
        raises("argument #4 is 'nil'; 'number' expected", context.CreateShape, context, true, false, nil)
        raises("error in function 'InsertText'", context.InsertText, context, 5)
        raises("argument #3 is '[no object]'", prefs.GetInt, prefs, "Tool.size")
        assert(context:CountSelectedPoints() == 0 and context:CreateShape(true) == -1))"),
              "");
    // The script's assignment to context.frame went into the lent object, not into a copy.
    EXPECT_EQ(fContext->fFrame, 9);
}

TEST_F(PlixPackageTest, EventFieldsAreTheRecordsOwn) {
    // Set on the C++ side first, so that the script's reads prove that it sees the same record.
    fKey.key = "a";
    fKey.keyCode = 97;
    // Changing x through the local pt changes mouse.pt, as both refer to one point. A flag takes
    // nil as false but refuses a number, and a string field can be cleared with nil and set again.
    EXPECT_EQ(Lua(R"(
        local pt = mouse.pt
        pt.x = 12
        assert(mouse.pt.x == 12)
        mouse.penPressure = 0.5
        assert(mouse.penPressure == 0.5)
        raises("invalid type in variable assignment", function() mouse.shiftKey = 1 end)
        mouse.shiftKey = nil
        assert(key.key == "a" and key.keyCode == 97)
        key.keyCode = 65.7
        key.key = nil
        assert(key.key == nil)
        key.key = "several"
        raises("invalid 'self' in accessing variable 'pt'", function() return VEXO.MouseEvent.pt end))"),
              "");
    EXPECT_EQ(fMouse.pt.x, 12);
    EXPECT_FALSE(fMouse.shiftKey);
    // 65.7 is cut to 65, where rounding would give 66.
    EXPECT_EQ(fKey.keyCode, 65);
    EXPECT_EQ(fKey.key, QK_String("several"));
}

TEST_F(PlixPackageTest, PlixUtilsAreClassFunctionsThatTakeNil) {
    // The colon passes the class table as first argument, so U.CountPages(doc) fails with the
    // document in its place. PageBounds returns a new box each time: the two differ as objects but
    // hold the same values. For AddPanel an explicit nil style is not the same as leaving the
    // argument out: only the latter inherits the default style.
    EXPECT_EQ(Lua(R"(
        local U = VEXO.PlixUtils
        assert(U:IsPlixDocument(doc) and U:CountPages(doc) == 1)
        assert(U:GetPage(doc, 1) == nil and U:CountPages(nil) == 0)
        raises("argument #1 is 'VexoDoc'; 'PlixUtils' expected", U.CountPages, doc)
        raises("argument #2 is 'VexoLayer'; 'number' expected", U.SynchronizeKeyframes, U, U:CurrentPage(doc), 0)
        local page = U:CurrentPage(doc)
        local a, b = U:PageBounds(page), U:PageBounds(page)
        assert(a ~= b and a.fMin.x == b.fMin.x)
        local panel = U:AddPanel(page, 2, 1.5, nil)
        assert(not U:PanelInheritsDefaultStyle(panel))
        assert(U:PanelInheritsDefaultStyle(U:AddPanel(page, 2, 1.5))))"),
              "");
}

// A script measures the page being edited as the timeline does, with the camera moves not yet stored in the page.
TEST_F(PlixPackageTest, PageDurationMeasuresThePageBeingEditedWithItsCameraMovesSoFar) {
    // The key is set on the document's camera zoom, 40 frames past the page's present length: a
    // page of 48 frames must then measure 88. The panel's own length stays below that.
    EXPECT_EQ(Lua(R"(
        local U = VEXO.PlixUtils
        local page = U:CurrentPage(doc)
        local before = U:PageDuration(page)
        doc.fCameraZoom:SetValue(before + 40, 2)
        assert(U:PageDuration(page) == before + 40, U:PageDuration(page))
        assert(U:LayerDuration(page) == before + 40, U:LayerDuration(page))
        assert(U:LayerDuration(U:GetPanel(page, 0)) < before + 40))"),
              "");
}

TEST_F(PlixPackageTest, ALoadedDocumentIsTheScriptsToDestroyButTheOpenOneIsNot) {
    TempDir folder;
    // Written from the open story, so the loaded copy must have the same number of layers.
    const std::string path = folder.Write("other.plix", DocumentText(*fDoc));
    // The double brackets make the path a literal Lua string, in which backslashes need no
    // escaping. Once destroyed, the loaded document is refused as 'self', while the same call on
    // the open story leaves it usable. A file that does not exist gives nil, not an error.
    EXPECT_EQ(Lua("other = context:LoadDocument([[" + path + R"(]])
        assert(other ~= nil and other ~= doc and other:CountLayers() == doc:CountLayers())
        context:DestroyDocument(other)
        raises("invalid 'self'", other.CountLayers, other)
        context:DestroyDocument(doc)
        assert(doc:CountLayers() > 0)
        assert(context:LoadDocument("missing.plix") == nil))"),
              "");
}

}  // namespace
