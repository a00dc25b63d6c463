// A user types a bone's strength in the options of Bone Strength, and then drags the bone right or left.

#include <gtest/gtest.h>

#include <string>

#include "app/view/plix_tool_view.h"
#include "app/view/tool_options_view.h"
#include "engine/skeleton/skeleton.h"
#include "gui/widgets/qk_text_control.h"
#include "gui/window/qk_layout_view.h"
#include "tests/app/support/tool_test.h"
#include "tests/gui/support/synthetic_input.h"

namespace {

constexpr QK_Vector2 kUpperMiddle(-0.3f, 0.1f);  // The upper arm runs from (-0.5, 0.1), 0.4 along x.

class BoneStrength : public ToolTest {
protected:
    void SetUp() override {
        AppTest::SetUp();
        ASSERT_NO_FATAL_FAILURE(StartRiggedStory(fRig));
        Pick("QK_BoneStrength");
        Click({fView, Seen(*fRig, kUpperMiddle)});  // Selects the bone, and so enables the field.
        Settle();
    }

    M_Bone& Upper() const { return *fRig->Skeleton()->GetBone(0); }

    static QK_TextControl* StrengthField() {
        QK_LayoutView* row = Window().GetMainLayer()->ToolView()->fOptions->Row();
        for (int i = 0; row && i < row->CountChildren(); ++i) {
            if (auto* field = dynamic_cast<QK_TextControl*>(row->GetChild(i)))
                return field;
        }
        return nullptr;
    }

    VexoLayer* fRig = nullptr;
};

TEST_F(BoneStrength, ADragFromATypedStrengthOfZeroOrNearlyZeroChangesIt) {
    const struct {
        const char* typed;
        int pixels;  // To the right.
        float dragged;
    } drags[] = {
        // A bone at 0 stayed at 0 however far it was dragged: the drag multiplied its strength.
        {"0", 100, 0.25f},
        {"0", -100, 0},
        {"0.1", 100, 0.35f},
        {"0.1", -100, 0},
        // From the least strength on, a hundred pixels double it or halve it, as they did.
        {"1", 100, 2},
        {"1", -100, 0.5f},
    };
    for (const auto& drag : drags) {
        SCOPED_TRACE(std::string(drag.typed) + " dragged " + std::to_string(drag.pixels));
        QK_TextControl* field = StrengthField();
        ASSERT_NE(field, nullptr);
        Click(field);
        field->SelectAll();
        TypeText(&Window(), drag.typed);
        PressKey(&Window(), KEY_RETURN);
        ASSERT_FLOAT_EQ(Upper().fStrength, std::stof(drag.typed));
        const QK_Point from = Seen(*fRig, kUpperMiddle);
        DragThrough({from, from + QK_Point(drag.pixels / 2, 0), from + QK_Point(drag.pixels, 0)});
        EXPECT_NEAR(Upper().fStrength, drag.dragged, 0.01f);
        EXPECT_NEAR(StrengthField()->FloatValue(), drag.dragged, 0.01f) << "the field shows the strength";
    }
}

}  // namespace
