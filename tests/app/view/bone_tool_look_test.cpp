// What the window shows while a user works with the bone tools on the rigged story.

#include <gtest/gtest.h>

#include "tests/app/support/tool_test.h"
#include "tests/gui/support/widget_test.h"

namespace {

class BoneToolLook : public ToolTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartRiggedStory(fRig));
        Settle();
    }

    /// The bar that holds the tool's button, and the middle of that button.
    std::pair<QK_ToolBar*, QK_Point> ButtonOf(const char* table) {
        PlixToolView& tools = *Window().GetMainLayer()->ToolView();
        std::vector<QK_ToolBar*> bars = {tools.fMoveBar, tools.fCreateBar, tools.fLayerBar};
        bars.insert(bars.end(), tools.fMoreToolBars.begin(), tools.fMoreToolBars.end());
        for (QK_ToolBar* bar : bars) {
            int cell = 0;
            for (const auto& [code, tool] : ListedTools()) {
                if (tool->fTableName == table && bar->HasButton(code))
                    return {bar, bar->GetButtonRect(cell).LeftTop() + QK_Point(8, 8)};
                cell += bar->HasButton(code);
            }
        }
        ADD_FAILURE() << table << " has no button";
        return {nullptr, {}};
    }

    VexoLayer* fRig = nullptr;
};

// Picking Select Shape changes the row of tool options under the bar. When the pointer then goes from the button
// straight into the edit view, with no move over the space between (a quick hand, or a pen set down), and a bone tool
// is picked, Select Shape must not look pressed.
TEST_F(BoneToolLook, OnlyTheCurrentToolsButtonLooksPressed) {
    const auto [shapeBar, shapeButton] = ButtonOf("QK_SelectShape");
    ASSERT_NE(shapeBar, nullptr);
    const std::vector<uint32_t> resting = PixelsOf(shapeBar);

    MoveMouse({shapeBar, shapeButton});
    Settle();
    EXPECT_NE(PixelsOf(shapeBar), resting) << "the pointer over the button lights it";
    ClickToolButton("QK_SelectShape");
    MoveMouse({fView, Seen(*fRig, {0, 0})});
    Settle();
    ClickToolButton("QK_SelectBone");
    MoveMouse({fView, Seen(*fRig, {0, 0})});
    Settle();
    EXPECT_EQ(PixelsOf(shapeBar), resting) << "Select Shape still looks pressed";
}

}  // namespace
