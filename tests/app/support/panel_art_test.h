#pragma once

#include "engine/layer/group/group_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/story/plix_utils.h"
#include "tests/app/support/tool_test.h"

/// The program with a small new story, whose first panel the tools draw in; for following a user who draws.
class PanelArtTest : public ToolTest {
protected:
    void SetUp() override {
        ToolTest::SetUp();
        Doc()->SetShape(320, 180);
        Settle();
    }

    static VexoLayer* Panel(int index = 0) { return PlixUtils::GetPanel(PlixUtils::CurrentPage(Doc()), index); }
    static GroupLayer& PanelGroup() { return *static_cast<GroupLayer*>(Panel()); }
    /// The view pixel of a point of the first panel.
    QK_Point At(float x, float y) const { return Seen(*Panel(), {x, y}); }

    /// The art layer that the tools draw on: the one in front of the panel's others.
    static VexoLayer& ArtLayer() { return *PanelGroup().Layer(PanelGroup().CountLayers() - 1); }
    static M_Mesh& Art() { return *ArtLayer().VectorMesh(); }

    /// The filled shape of the art whose box holds the panel point, from the front.
    static const M_Shape* ShapeAround(QK_Vector2 point) {
        for (int i = Art().GetNumShapes() - 1; i >= 0; --i) {
            QK_Vector2 low, high;
            Art().GetShape(i)->ShapeBounds(&low, &high);
            if (Art().GetShape(i)->fHasFill && point.x >= low.x && point.x <= high.x && point.y >= low.y &&
                point.y <= high.y)
                return Art().GetShape(i);
        }
        return nullptr;
    }

    static rgb_color FillOf(const M_Shape* shape) {
        return shape ? shape->fMyStyle.fFillCol.GetValue(0).AsColorStruct() : rgb_color{};
    }
};
