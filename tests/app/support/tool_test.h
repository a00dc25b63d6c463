#pragma once

#include <initializer_list>
#include <string>

#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/main_layer.h"
#include "app/view/plix_view.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/vexo_layer.h"
#include "script/gui/qk_lua_console.h"
#include "script/gui/qki_console_view.h"
#include "tests/app/support/app_test.h"
#include "tests/gui/support/synthetic_input.h"

/// The program with a new story, for driving the tools with the mouse in its edit view. A script error that reaches
/// the console fails the test.
class ToolTest : public AppTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        Start();
        fView = Window().GetMainLayer()->CurEditView();
        ASSERT_NE(fView, nullptr);
        Settle();
    }

    void TearDown() override {
        if (QK_LuaConsole::gConsole) {
            for (const auto& line : QK_LuaConsole::gConsole->View().Lines())
                ADD_FAILURE() << line.fText.View();
        }
        AppTest::TearDown();
    }

    /// Makes the tool of that table the current one, as its button does.
    void Pick(const char* table) {
        ScriptManager& scripts = *AppHost::Current().Scripts();
        for (int i = 0; i < scripts.CountTools(); ++i) {
            if (scripts.Tool(i) && scripts.Tool(i)->fTableName == table) {
                Send(Msg::FirstTool + i);
                ASSERT_EQ(Window().GetMainLayer()->CurTool(), scripts.Tool(i));
                return;
            }
        }
        FAIL() << table << " is not among the tools";
    }

    /// The view pixel where a point of the layer's own coordinates is seen at the current frame.
    QK_Point Seen(VexoLayer& layer, QK_Vector2 point) const {
        QK_Matrix transform;
        layer.GetFullTransform(Doc()->CurFrame(), &transform, Doc());
        QK_Point pixel;
        fView->Graphics()->WorldToScreen(transform.Transformed(point), pixel);
        return pixel;
    }

    /// Presses at the first point, moves through the others and releases at the last.
    void DragThrough(std::initializer_list<QK_Point> points, unsigned modifiers = 0) {
        const QK_Point& first = *points.begin();
        MoveMouse({fView, first}, modifiers);
        PressMouse({fView, first}, BUTTON_LEFT, modifiers);
        for (const QK_Point& point : points)
            MoveMouse({fView, point}, modifiers);
        ReleaseMouse({fView, *(points.end() - 1)}, BUTTON_LEFT, modifiers);
        Settle();
    }

    PlixView* fView = nullptr;
};
