#pragma once

#include <initializer_list>
#include <string>
#include <vector>

#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "app/view/listed_tools.h"
#include "app/view/main_layer.h"
#include "app/view/plix_tool_view.h"
#include "app/view/plix_view.h"
#include "app/view/tool_options_view.h"
#include "engine/document/vexo_doc.h"
#include "engine/draw/x_graphics.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/story/plix_utils.h"
#include "gui/widgets/qk_color_swatch.h"
#include "gui/widgets/qk_tool_bar.h"
#include "gui/window/qk_layout_view.h"
#include "script/gui/qk_lua_console.h"
#include "script/gui/qki_console_view.h"
#include "tests/app/support/app_test.h"
#include "tests/engine/support/documents.h"
#include "tests/gui/support/synthetic_input.h"
#include "tests/support/project_paths.h"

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

    /// In place of the new story of `SetUp`: starts the program on the small rigged story that its script builds for
    /// trying the bone tools, at 320 x 180, with its bone layer "Rig" selected, and gives that layer.
    void StartRiggedStory(VexoLayer*& rig) {
        Start(SourcePath("tools/rigged_story.lua"));
        ASSERT_TRUE(WaitFor([] { return Doc() && LayerNamed(*Doc(), "Arm"); }));
        Doc()->SetShape(320, 180);
        fView = Window().GetMainLayer()->CurEditView();
        ASSERT_NE(fView, nullptr);
        rig = LayerNamed(*Doc(), "Rig");
        ASSERT_NE(rig, nullptr);
        Doc()->SetSelLayer(rig);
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

    /// Clicks the tool's button in the bar of its group, as a user picks it.
    void ClickToolButton(const char* table) {
        PlixToolView& tools = *Window().GetMainLayer()->ToolView();
        std::vector<QK_ToolBar*> bars = {tools.fMoveBar, tools.fCreateBar, tools.fLayerBar};
        bars.insert(bars.end(), tools.fMoreToolBars.begin(), tools.fMoreToolBars.end());
        // The bars hold the tools of their groups in the order of the list.
        const ToolScript* wanted = nullptr;
        QK_ToolBar* bar = nullptr;
        int cell = 0;
        for (const auto& [code, tool] : ListedTools()) {
            if (tool->fTableName == table) {
                wanted = tool;
                for (QK_ToolBar* each : bars)
                    bar = each->HasButton(code) ? each : bar;
                break;
            }
        }
        ASSERT_NE(bar, nullptr) << table << " has no button";
        for (const auto& [code, tool] : ListedTools()) {
            if (tool == wanted)
                break;
            cell += bar->HasButton(code);
        }
        Click({bar, bar->GetButtonRect(cell).LeftTop() + QK_Point(8, 8)});
        Settle();
        ASSERT_EQ(Window().GetMainLayer()->CurTool(), wanted) << table;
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
    void DragThrough(const std::vector<QK_Point>& points, unsigned modifiers = 0) {
        const QK_Point& first = points.front();
        MoveMouse({fView, first}, modifiers);
        PressMouse({fView, first}, BUTTON_LEFT, modifiers);
        for (const QK_Point& point : points)
            MoveMouse({fView, point}, modifiers);
        ReleaseMouse({fView, points.back()}, BUTTON_LEFT, modifiers);
        Settle();
    }
    void DragThrough(std::initializer_list<QK_Point> points, unsigned modifiers = 0) {
        DragThrough(std::vector<QK_Point>(points), modifiers);
    }

    /// Cuts the page's first panel into two rows of two with the Cut Panels tool: the first cut drawn upwards, the
    /// second from the left, each way round that would leave the halves the other way round.
    void CutIntoAGrid() {
        Pick("QK_CutPanels");
        VexoLayer* panel = PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0);
        const QK_BBox box = PlixUtils::PanelBounds(panel);
        const QK_Vector2 middle = box.Center2D();
        Doc()->SetSelLayer(nullptr);
        Doc()->ClearSecondarySelection();
        DragThrough({Seen(*panel, {middle.x, box.fMin.y - 0.2f}), Seen(*panel, {middle.x, box.fMax.y + 0.2f})});
        Doc()->ClearSecondarySelection();
        DragThrough({Seen(*panel, {box.fMin.x - 0.5f, middle.y}), Seen(*panel, {box.fMax.x + 0.5f, middle.y})});
    }

    /// What the tool options row holds of that kind, in order.
    template <class Widget>
    static std::vector<Widget*> Options() {
        std::vector<Widget*> found;
        const QK_View* row = Window().GetMainLayer()->ToolView()->fOptions->Row();
        for (int i = 0; row && i < row->CountChildren(); ++i) {
            if (auto* widget = dynamic_cast<Widget*>(row->GetChild(i)))
                found.push_back(widget);
        }
        return found;
    }

    /// Sets the option's value and sends its message, as a change in the colour picker does.
    static void SetSwatch(int index, rgb_color color) {
        const std::vector<QK_ColorSwatch*> swatches = Options<QK_ColorSwatch>();
        ASSERT_GT(swatches.size(), size_t(index));
        swatches[index]->SetValue(color);
        Send(Msg::FirstToolOption + index);
        Settle();
    }

    PlixView* fView = nullptr;
};
