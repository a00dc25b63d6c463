// The pictures of the guide's drawing section: the tools driven through the X server, as a user's mouse drives
// them, in the program's own window. They land in build/screenshots/guide_*.png.

#include <gtest/gtest.h>

#include <functional>

#include "engine/layer/group/group_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_check_box.h"
#include "tests/app/support/tool_test.h"
#include "tests/gui/support/real_input.h"
#include "tests/gui/support/screenshot.h"

namespace {

constexpr rgb_color kSkin = {240, 200, 160, 255};
constexpr rgb_color kCoat = {60, 140, 80, 255};

class DrawingGuide : public ToolTest {
protected:
    static VexoLayer* Panel() { return PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), 0); }
    static GroupLayer& PanelGroup() { return *static_cast<GroupLayer*>(Panel()); }
    /// The sum of `count` over the meshes of the layers drawn into the panel.
    static int CountInMeshes(const std::function<int(const M_Mesh&)>& count) {
        int sum = 0;
        for (int i = 0; i < PanelGroup().CountLayers(); ++i) {
            if (const M_Mesh* mesh = PanelGroup().Layer(i)->VectorMesh(); mesh && i > 0)
                sum += count(*mesh);
        }
        return sum;
    }
    static int CountShapes() {
        return CountInMeshes([](const M_Mesh& mesh) { return mesh.GetNumShapes(); });
    }
    static int CountClosedCurves() {
        return CountInMeshes([](const M_Mesh& mesh) {
            int closed = 0;
            for (int curve = 0; curve < mesh.GetNumCurves(); ++curve)
                closed += mesh.GetCurve(curve)->fClosed;
            return closed;
        });
    }
    QK_Point At(float x, float y) const { return Seen(*Panel(), {x, y}); }

    /// A drag through the points with the real mouse; true once the release has arrived and the shapes have grown.
    bool RealDrag(std::initializer_list<QK_Point> points) {
        const int before = CountShapes();
        RealMove({fView, *points.begin()});
        RealPress();
        for (const QK_Point& point : points)
            RealMove({fView, point});
        RealRelease();
        return WaitFor([&] { return CountShapes() > before; });
    }

    void Shot(const char* name) {
        Settle();
        SaveScreenshot(&Window(), std::string("guide_") + name);
    }
};

TEST_F(DrawingGuide, TheToolsDrawAndColourWhatTheMouseGivesThem) {
    AwaitWindow(&Window());
    Doc()->SetSelLayer(Panel());

    // Create Shape with the Oval option: an ellipse in the options' fill.
    ClickToolButton("QK_CreateShape");
    SetSwatch(0, kSkin);
    Click(Options<QK_CheckBox>().at(0));
    Settle();
    ASSERT_TRUE(RealDrag({At(-0.2f, 0.6f), At(0, 0.4f), At(0.2f, 0.2f)}));
    Shot("create_shape");

    // A box below it in another colour.
    Click(Options<QK_CheckBox>().at(0));
    SetSwatch(0, kCoat);
    ASSERT_TRUE(RealDrag({At(-0.25f, 0.15f), At(0, -0.1f), At(0.25f, -0.45f)}));

    // Freehand arms.
    ClickToolButton("QK_Freehand");
    ASSERT_TRUE(RealDrag({At(-0.25f, 0.1f), At(-0.35f, 0), At(-0.45f, -0.1f), At(-0.5f, -0.25f)}));
    ASSERT_TRUE(RealDrag({At(0.25f, 0.1f), At(0.35f, 0), At(0.45f, -0.1f), At(0.5f, -0.25f)}));
    Shot("freehand");

    // Add Point: three clicks, the first again to close, then Fill Closed Curve.
    ClickToolButton("QK_AddPoint");
    const int closedBefore = CountClosedCurves();
    for (const QK_Point point : {At(-0.6f, -0.5f), At(-0.35f, -0.5f), At(-0.48f, -0.3f), At(-0.6f, -0.5f)})
        RealClick({fView, point});
    // The clicks come in order, the closing one last.
    ASSERT_TRUE(WaitFor([&] { return CountClosedCurves() > closedBefore; }));
    Shot("add_point_closed");
    const int before = CountShapes();
    Click(Options<QK_Button>().at(1));
    ASSERT_TRUE(WaitFor([&] { return CountShapes() > before; }));
    Shot("add_point_filled");

    // Select Shape: the coat's own colours show in the options.
    ClickToolButton("QK_SelectShape");
    RealClick({fView, At(0, -0.2f)});
    ASSERT_TRUE(
        WaitFor([] { return !Options<QK_ColorSwatch>().empty() && Options<QK_ColorSwatch>()[0]->Value() == kCoat; }));
    Shot("select_shape");
}

}  // namespace
