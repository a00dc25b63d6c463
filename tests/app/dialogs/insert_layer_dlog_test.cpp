/*
 * Moves layers from one document into a panel of another through the insert dialog, and checks
 * what arrives and what stays behind. The fixture fills the source and selects the target's panel
 * first, since the dialog is given both documents by pointer. A separate test, which needs no
 * window, tries the preview's width on ordinary and degenerate sizes.
 */
#include "app/dialogs/insert_layer_dlog.h"

#include <gtest/gtest.h>

#include "engine/document/vexo_doc.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_shape.h"
#include "engine/story/plix_utils.h"
#include "engine/style/m_style.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/mesh_fixtures.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/found.h"

namespace {

class InsertObject : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        fSource.SetShape(640, 480);
        auto style = std::make_unique<M_Style>();
        style->fName = style->fUUID = "Ink";
        fSource.AddStyle(std::move(style));
        for (const char* name : {"Back", "Middle", "Front"}) {
            auto layer = std::make_unique<MeshLayer>();
            layer->SetName(name);
            M_Shape& shape = AddShapeOver(layer->fMesh, AddSquare(layer->fMesh));
            // Two layers share the style and the middle one does without, so a style brought once
            // per layer would make the target count 2, not 1.
            if (std::string_view(name) != "Middle")
                shape.fInheritedStyleName = "Ink";
            fSource.AddLayer(std::move(layer));
        }
        fSource.RelinkStyles();
        fPanel = PlixUtils::GetPanel(PlixUtils::CurrentPage(fTarget.get()), 0);
        fTarget->SetSelLayer(fPanel);
    }

    std::vector<std::string> PanelLayerNames() const {
        std::vector<std::string> names;
        for (const auto& child : fPanel->Children())
            if (child->LayerType() == LT_VECTOR && !PlixUtils::IsLayerPanelMask(fPanel, child.get()))
                names.emplace_back(child->Name());
        return names;
    }

    VexoDoc fSource;
    std::unique_ptr<VexoDoc> fTarget = NewStory();
    VexoLayer* fPanel = nullptr;
};

TEST_F(InsertObject, CheckedLayersKeepTheirOrderAndBringTheirStylesOnce) {
    fTarget->SetCurFrame(10);
    auto* dialog = new InsertLayerDlog(fTarget.get(), &fSource, nullptr, true);
    dialog->DoModeless(false);
    QK_Wnd* window = dialog->DialogWnd();
    AwaitWindow(window);
    QK_Message checkAll(8801);
    dialog->HandleMessage(&checkAll);
    SaveScreenshot(window, "insert_object_dialog");
    dialog->UpdateData(true);

    EXPECT_EQ(PanelLayerNames(), (std::vector<std::string>{"Back", "Middle", "Front"}));
    // The layers are moved, not copied.
    EXPECT_EQ(fSource.CountLayers(), 0);
    EXPECT_EQ(fTarget->CountStyles(), 1);
    VexoLayer* front = Last(fPanel->Children()).get();
    // A layer's frame is the document's frame plus its timing offset: at the current frame 10, an
    // offset of -9 gives layer frame 1. Hidden at 0 and shown at 1, the layer appears where it was
    // inserted.
    EXPECT_FALSE(front->fVisibility.GetValue(0));
    EXPECT_TRUE(front->fVisibility.GetValue(1));
    EXPECT_EQ(front->TimingOffset(), -9);
    EXPECT_EQ(fTarget->SelLayer(), front);
}

TEST(InsertObjectPreview, IsAsWideAsTheSourceAllowsAndTheScreenHolds) {
    struct Case {
        int width, height, screen, expected;
    };
    // The widths fit a preview 256 high: 256 * 640 / 480 = 341.3, cut to 341. A side of zero or
    // less gives 256, the very wide source is held to the screen's 1366, and the very tall one is
    // raised from 0 to 1.
    for (const Case& each : {Case{640, 480, 1366, 341}, Case{0, 480, 1366, 256}, Case{640, -1, 1366, 256},
                             Case{100000, 10, 1366, 1366}, Case{1, 100000, 1366, 1}})
        EXPECT_EQ(InsertLayerDlog::PreviewWidth(each.width, each.height, each.screen), each.expected)
            << each.width << " x " << each.height;
}

}  // namespace
