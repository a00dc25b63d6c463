/*
 * Opens the brush dialog on the style of a selected shape and checks what OK, Cancel and
 * validation leave in that style, along with the hit test of the brush picker. The fixture loads
 * the global brush list first, because the style names its brush and the dialog has to find it
 * there. Cancel replaces the layer's contents, so fShape must be fetched again before the dialog
 * is opened a second time.
 */
#include "app/dialogs/brush_dlog.h"

#include <gtest/gtest.h>

#include "app/shell/plix.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/style/m_brush.h"
#include "engine/vexo_globals.h"
#include "tests/engine/support/mesh_fixtures.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/screenshot.h"

namespace {

class BrushSettings : public GuiTest {
protected:
    void SetUp() override {
        GuiTest::SetUp();
        Plix::LoadBrushes();  // As at start-up.
        auto layer = std::make_unique<MeshLayer>();
        M_Shape& shape = AddShapeOver(layer->fMesh, AddSquare(layer->fMesh));
        shape.fSelected = true;
        shape.fMyStyle.fBrushName = "Nib.png";
        fShape = &shape;
        // Moving the pointer hands the layer to the document without moving the layer itself, so
        // fShape stays valid.
        fDoc.SetSelLayer(fDoc.AddLayer(std::move(layer)));
    }
    void TearDown() override {
        GuiTest::TearDown();
        // The brush list is global, so it is emptied for the tests that follow.
        VexoGlobals::BrushList.clear();
    }

    BrushDlog* Open() {
        auto* dialog = new BrushDlog(&fDoc, &fShape->fMyStyle, nullptr, 0);
        dialog->DoModeless(false);
        AwaitWindow(dialog->DialogWnd());
        return dialog;
    }

    static void Press(QK_Dialog* dialog, int code) {
        QK_Message message(code);
        dialog->HandleMessage(&message);
        Settle();
    }

    VexoDoc fDoc;
    M_Shape* fShape = nullptr;
};

TEST(BrushPickerCells, CountAcrossRowsOfFifteen) {
    struct Case {
        QK_Point where;
        int expected;
    };
    // The cases fit cells of 32 pixels: (40, 40) is column 1 of row 1, so 15 + 1 = 16. At (200,
    // 40) the index would be 15 + 6 = 21, beyond the 20 cells, hence -1.
    for (const Case& each :
         {Case{{10, 10}, 0}, Case{{40, 10}, 1}, Case{{40, 40}, 16}, Case{{200, 40}, -1}, Case{{479, 31}, 14}})
        EXPECT_EQ(BrushPicker::CellAt(each.where, 20), each.expected) << each.where.x << ", " << each.where.y;
}

TEST_F(BrushSettings, NoneClearsTheBrushAndCancelPutsItBack) {
    ASSERT_GE(VexoGlobals::BrushList.size(), 5u);
    BrushDlog* dialog = Open();
    ASSERT_NE(dialog->ChosenBrush(), nullptr);
    EXPECT_STREQ(dialog->ChosenBrush()->fName, "Nib.png");
    SaveScreenshot(dialog->DialogWnd(), "brush_dialog");
    dialog->ChooseBrush(nullptr);
    Press(dialog, MSG_CANCEL);
    // Cancelling puts the layer back as it was, shapes and all.
    fShape = fDoc.Layer(0)->VectorMesh()->GetShape(0);
    EXPECT_STREQ(fShape->fMyStyle.fBrushName, "Nib.png");

    dialog = Open();
    dialog->ChooseBrush(nullptr);
    Press(dialog, MSG_OK);
    EXPECT_TRUE(fShape->fMyStyle.fBrushName.IsEmpty());
    EXPECT_EQ(fShape->fMyStyle.fBrush, nullptr);
}

TEST_F(BrushSettings, ATooLargeJitterIsRefusedAtItsBound) {
    // 400 degrees in radians, above the field's limit of 360.
    fShape->fMyStyle.fBrushJitter = 400 * 3.14159265f / 180;
    BrushDlog* dialog = Open();
    // The failed validation also corrects the field, so the same call succeeds the second time and
    // OK stores a full turn, about 6.2832.
    EXPECT_FALSE(dialog->ValidateData());
    EXPECT_TRUE(dialog->ValidateData()) << "the field now shows 360";
    Press(dialog, MSG_OK);
    EXPECT_NEAR(fShape->fMyStyle.fBrushJitter, 2 * 3.14159265f, 1e-4f);
}

}  // namespace

namespace {

TEST_F(BrushSettings, OKWithNothingTouchedKeepsTheNumbersAsTheyWere) {
    M_Style& style = fShape->fMyStyle;
    style.fBrushJitter = 0.123456f;
    style.fBrushSpacing = 0.333333f;
    BrushDlog* dialog = Open();
    Press(dialog, MSG_OK);
    // Exact equality matters: the jitter is shown in degrees, about 7.0735 here, and reading it
    // back from rounded text would alter the stored radians.
    EXPECT_EQ(style.fBrushJitter, 0.123456f);
    EXPECT_EQ(style.fBrushSpacing, 0.333333f);
    EXPECT_TRUE(style.fBrushTint) << "a brush without colours is always tinted";
}

}  // namespace
