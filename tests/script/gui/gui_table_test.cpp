/*
 * Runs Lua chunks against the GUI bindings and checks the results from inside the script with
 * assert and raises, so a failed check comes back as error text and an empty string means success.
 * The fixture joins a scripting host to an image-backed graphics object that scripts reach as a
 * global, which lets C++ read back the pixels a script drew. The last test works on the handle
 * directly: it deletes a lent view while a second thread owns the Lua lock.
 */
#include <gmock/gmock.h>
#include <tolua.h>

#include <atomic>
#include <mutex>
#include <thread>

#include "base/thread/main_thread.h"
#include "gfx/draw/qk_graphics.h"
#include "gui/window/qk_view.h"
#include "script/binder/lua_handles.h"
#include "tests/gui/support/gui_test.h"
#include "tests/script/support/engine_scripting.h"

namespace {

class GuiTable : public GuiTest {
protected:
    GuiTable() {
        fLua.InitAll();
        LendObject(fLua, "graphics", fGraphics);
    }

    // The prefix ends in a space, not a newline, so line numbers in error messages still match the
    // chunk as written.
    std::string Run(const std::string& source) { return RunLua(fLua, "local gui = QK.GUI " + source); }

    // Declaration order matters here: the graphics object is built on the image, and the host,
    // declared last, is destroyed first, while the object lent to it still exists.
    QK_BaseImage fImage{16, 16};
    QK_Graphics fGraphics{fImage};
    QK_Lua fLua;
};

// Text that reads as a number is stored as one, so "12" comes back as "12.000000" while "twelve"
// stays as it is. Setting "n" a second time keeps its place as key 0. A fraction given to fWhat is
// cut off, 2.9 to 2, but text is refused.
TEST_F(GuiTable, MessagesKeepTheirTextForms) {
    EXPECT_EQ(Run(R"(
        local m = gui.QK_Message:new()
        tolua.takeownership(m)
        m:Set("n", 3)
        assert(m:GetString("n") == "3.000000" and m:GetInt("n") == 3)
        m:Set("s", "12")
        m:Set("t", "twelve")
        m:Set("b", true)
        assert(m:GetString("s") == "12.000000" and m:GetString("t") == "twelve" and m:GetString("b") == "TRUE")
        m:Set("n", 4)
        assert(m:GetKeyName(0) == "n" and m:GetKeyName(-1) == "" and m:GetKeyName(m:CountKeys()) == "")
        assert(m:GetMessage("none") == nil)
        local c1, c2 = m:GetColor("none"), m:GetColor("none")
        assert(c1.a == 255 and c1.r == 0 and not rawequal(c1, c2))
        m.fWhat = 2.9
        assert(m.fWhat == 2)
        raises("invalid type in variable assignment", function() m.fWhat = "x" end)

        graphics:SetColor(10, 20, 30)
        graphics:Clear(1, 2, 3)
        local v3 = QK.Vector3:new()
        tolua.takeownership(v3)
        v3.z = 5
        local pixel = QK.Point:new()
        tolua.takeownership(pixel)
        graphics:ScreenToWorld(pixel, v3))"),
              "");
    // Clear was given only 1, 2, 3, so the blue of 3 shows that the script drew on this image, and
    // the alpha of 255 is the default for the argument left out.
    EXPECT_EQ(fGraphics.PixelColor(3, 3).b, 3);
    EXPECT_EQ(fGraphics.PixelColor(3, 3).a, 255);
}

// SetSelItem goes by label even when given a number: with the items "a", "2", "a", the call with 2
// selects index 1, not index 2. Of two equal labels the first wins, and a label that is not there
// leaves the selection alone. GetRange needs two placeholder numbers, though its answers come back
// as results.
TEST_F(GuiTable, WidgetsMenusAndListsFollowTheirOverloads) {
    EXPECT_EQ(Run(R"(
        local text = gui.DynamicText("x", 0)
        local slider = gui.Slider(50, true, true)
        raises("error in function 'ScrollBar'", gui.ScrollBar, 50, true)
        raises("error in function 'Divider'", gui.Divider)
        assert(gui.Alert(gui.ALERT_INFO, "Nothing to press", nil, nil, nil) == -1)
        local bar = gui.ScrollBar(50, true, 0)
        raises("error in function 'GetRange'", bar.GetRange, bar)
        bar:SetRange(2, 9)
        local low, high = bar:GetRange(0, 0)
        assert(low == 2 and high == 9)

        local menu = gui.Menu("m")
        assert(menu:FirstChecked() == -1 and menu:FirstCheckedMsg() == -1 and menu:FirstCheckedLabel() == "")
        assert(menu:ItemLabel(12345) == "")
        local popup = gui.PopupMenu(9)
        assert(popup:Menu() == nil)
        popup:SetMenu(menu)

        local list = gui.TextList(50, 50)
        assert(list:SelItem() == -1 and list:SelItemLabel() == nil)
        list:AddItem("a")
        list:AddItem("2")
        list:AddItem("a")
        assert(list:SetSelItem(2) and list:SelItem() == 1)
        assert(list:SetSelItem("a") and list:SelItem() == 0)
        assert(not list:SetSelItem(7) and list:SelItem() == 0)
        list:SetItemLabel(list:CountItems(), "z")
        assert(list:CountItems() == 3)

        -- Widgets are the script's until a layout takes them.
        local dialog = gui.SimpleDialog("Widgets", {})
        for _, widget in ipairs {text, slider, bar, popup, list} do dialog:GetLayout():AddChild(widget) end
        dialog:delete())"),
              "");
}

// A render thread may hold the Lua lock for a layer script and wait for the main thread, while the main thread lets a
// view go inside a window's event: the view's handle is detached all the same, and neither thread waits for ever.
TEST_F(GuiTable, AViewGoesWhileAnotherThreadHoldsTheLuaLockAndWaitsForTheMainThread) {
    auto* view = new QK_View({0, 0, 9, 9}, 0);
    LendObject(fLua, "view", *view);
    std::atomic<bool> holding = false;
    std::jthread script([&] {
        const std::lock_guard lock(QK_Lua::gLuaLock);
        holding = true;
        RunOnMainThread([] {});
    });
    // The view must not go before the other thread owns the lock, or the test would miss the case
    // it is for.
    while (!holding)
        std::this_thread::yield();
    delete view;
    // The thread ends only after its empty task has run on the main thread, so a deletion that
    // left the task waiting would show as a hang here.
    script.join();

    lua_getglobal(fLua, "view");
    // The global still exists after the deletion; only the object behind its handle is gone.
    EXPECT_EQ(LuaObjectAt(fLua, -1), nullptr);
    lua_pop(fLua, 1);
}

}  // namespace
