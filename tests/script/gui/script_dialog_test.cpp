/*
 * Drives scripted dialogs, file panels and the Lua console through real windows. Scripts build the
 * widgets and leave them in globals; C++ picks those globals up, clicks them and looks at what the
 * script recorded. Because a modal dialog does not return until it is closed, its clicks are
 * registered before the script runs. The console test swaps the process's print target and has to
 * put it back at the end.
 */
#include <tolua.h>

#include "gui/widgets/qk_button.h"
#include "script/gui/qk_lua_console.h"
#include "script/gui/qk_simple_dialog.h"
#include "script/gui/qki_console_view.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/scripted_file_dialogs.h"
#include "tests/script/support/engine_scripting.h"
#include "tests/support/found.h"

namespace {

class ScriptGui : public GuiTest {
protected:
    ScriptGui() { OpenEngineScripting(fLua); }

    std::string Run(const std::string& source) { return RunLua(fLua, source); }

    // Gives the C++ object behind a script global. The cast checks nothing at run time, so T has
    // to fit the object, as QK_View does for a button. The pointer is only borrowed: popping the
    // stack leaves the object with its present owner.
    template <class T>
    T* Global(const char* name) {
        lua_getglobal(fLua, name);
        auto* object = static_cast<T*>(LuaObjectAt(fLua, -1));
        lua_pop(fLua, 1);
        return object;
    }

    QK_Lua fLua;
};

/// The global that names a dialog, found by the dialog itself. The numbers are the process's: a dialog that a script
/// of an earlier test left keeps its own, so a test's first dialog need not be the first.
constexpr const char* kNameOf = R"(
    function nameOf(dialog)
        for name, value in pairs(_G) do
            if rawequal(value, dialog) and name:find("^QK_SimpleDialog%d+$") then return name end
        end
    end
)";

// UpdateWidgets puts 500 in the field, while OnValidate allows 1 to 60. The first click on the
// default button is therefore refused, but Validate leaves the field at 60, so the second click
// passes and OnOK hands 60 to the document. After DoModal returns, the dialog's global is gone and
// the handles of both the dialog and its text field are detached, while plain Lua fields such as
// chosen can still be read.
TEST_F(ScriptGui, AModalDialogCallsItsScriptAndIsDetachedAfterwards) {
    VexoDoc doc;
    LendObject(fLua, "doc", doc);
    WhenModal([this](QK_Wnd& window) {
        // The dialog's global has a number that cannot be known beforehand, so the script stores
        // the name in dialogName just before DoModal and it is looked up here.
        lua_getglobal(fLua, "dialogName");
        const std::string name = lua_isstring(fLua, -1) ? lua_tostring(fLua, -1) : "";
        lua_pop(fLua, 1);
        const auto* dialog = Global<QK_SimpleDialog>(name.c_str());
        AwaitWindow(&window);
        SaveScreenshot(&window, "script_dialog");
        Click(Global<QK_View>("button"));
        Click(dialog->DefaultButton());  // Not valid yet.
        Click(dialog->DefaultButton());
    });
    EXPECT_EQ(Run(kNameOf + std::string(R"(
        local log, methods = {}, {}
        function methods:UpdateWidgets() self.rate:SetValue(500) end
        function methods:HandleMessage(what) log[#log + 1] = what end
        function methods:OnValidate() return self:Validate(self.rate, 1, 60) end
        function methods:OnOK()
            self.chosen = self.rate:IntValue()
            doc:SetFps(self.chosen)
        end

        local dialog = QK.GUI.SimpleDialog("Frame Rate", methods)
        local layout = dialog:GetLayout()
        local rate = QK.GUI.TextControl(80, "0", 0, QK.GUI.FIELD_UINT)
        dialog.rate, button = rate, QK.GUI.Button("Count", -10000)
        layout:PushH()
        layout:AddChild(QK.GUI.StaticText("Frames a second"))
        layout:AddChild(rate)
        layout:Pop()
        layout:AddChild(button, QK.GUI.ALIGN_FILL)
        raises("in a layout already", layout.AddChild, layout, button)

        dialogName = nameOf(dialog)
        assert(dialog:DoModal() == QK.GUI.MSG_OK)
        assert(table.concat(log, " ") == "-10000 -1006 -1006", table.concat(log, " "))
        assert(_G[dialogName] == nil and dialog.chosen == 60)
        raises("invalid 'self' in function 'delete'", dialog.delete, dialog)
        raises("invalid 'self' in function 'IntValue'", rate.IntValue, rate))")),
              "");
    EXPECT_EQ(Reloaded(doc)->Fps(), 60);
}

// Deleting the first dialog frees its name, and the third takes that name rather than a new one,
// while the second keeps its own. The second then goes to a popup inside the third, so the third
// is the one window left open.
TEST_F(ScriptGui, DialogsTakeTheLowestFreeGlobalAndMayOutliveTheirHost) {
    {
        // The host lives only in this block, so it is destroyed while the modeless dialog is still
        // on screen.
        QK_Lua shortLived;
        shortLived.InitAll();
        EXPECT_EQ(RunLua(shortLived, kNameOf + std::string(R"(
            local first, second = QK.GUI.SimpleDialog("1", {}), QK.GUI.SimpleDialog("2", {})
            local firstName, secondName = nameOf(first), nameOf(second)
            assert(firstName and secondName and firstName ~= secondName)
            first:delete()
            local third = QK.GUI.SimpleDialog("3", {})
            assert(nameOf(third) == firstName and nameOf(second) == secondName)

            local popup = QK.GUI.PopupDialog("More")
            popup:SetDialog(second)
            assert(rawequal(popup:Dialog(), second))
            third:GetLayout():AddChild(popup)
            third:DoModeless())")),
                  "");
    }
    ASSERT_EQ(QK_Wnd::AllWindows().size(), 1u);
    // The window has to outlast its scripts and also close properly with no host left to call.
    First(QK_Wnd::AllWindows())->CloseWindow();
}

// Only one path is queued. OpenFile uses it up, and SaveFile then gives an empty string, not nil.
TEST_F(ScriptGui, FilePanelsGiveThePathOrNothing) {
    ScriptedFileDialogs panels;
    panels.WillChoose({"/pictures/a.png"});
    EXPECT_EQ(Run("assert(QK.GUI.OpenFile('Open') == '/pictures/a.png' and QK.GUI.SaveFile('Save') == '')"), "");
}

TEST_F(ScriptGui, TheConsoleKeepsTheLastLinesUntilItIsClosed) {
    // Copies the lines as they are now. It goes through gConsole on each call, so it also works
    // after the console has been shut down and made again.
    const auto texts = [] {
        std::vector<std::string> lines;
        for (const auto& line : QK_LuaConsole::gConsole->View().Lines())
            lines.push_back(line.fText.Std());
        return lines;
    };
    const QK_Lua::Console before = QK_Lua::SetConsole(QK_LuaConsole::AddMessage);
    EXPECT_EQ(Run("for i = 1, 129 do print('line', i) end _ALERT('an error')"), "");
    EXPECT_EQ(texts().size(), 128u);
    EXPECT_EQ(First(texts()), "line\t3");
    AwaitWindow(QK_LuaConsole::gConsole);
    SaveScreenshot(QK_LuaConsole::gConsole, "lua_console");

    // After the shutdown the next print opens a new console, which starts without the earlier 128
    // lines.
    QK_LuaConsole::ShutdownConsole();
    EXPECT_EQ(Run(R"(print("a\nb\n") print("\n\n") print(""))"), "");
    // One newline at the end closes a line without starting another: "a\nb\n" gives two lines and
    // "\n\n" gives two empty ones. An empty print still gives one line.
    EXPECT_THAT(texts(), testing::ElementsAre("a", "b", "", "", ""));

    // A long line widens the view while it is held, and takes its width along when it goes.
    const int narrow = QK_LuaConsole::gConsole->View().Width();
    // The long line has 200 times 5, or 1000 characters. With the 127 after it that fills all 128
    // places, which pushes out the five earlier lines and makes the long one the oldest.
    EXPECT_EQ(Run("print(string.rep('wide ', 200)) for i = 1, 127 do print('line', i) end"), "");
    const int wide = QK_LuaConsole::gConsole->View().Width();
    EXPECT_GT(wide, 10 * narrow);
    EXPECT_EQ(First(texts()).size(), 1000u) << "the oldest line held";
    // One more line pushes the long one out, so the width has to be worked out again from the
    // lines that remain.
    EXPECT_EQ(Run("print('line', 128)"), "");
    EXPECT_LT(QK_LuaConsole::gConsole->View().Width(), wide / 10);
    // The print target is shared by the whole process, so later tests would otherwise go on
    // writing to this console.
    QK_Lua::SetConsole(before);
}

}  // namespace
