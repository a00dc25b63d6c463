/*
 * Drives the effect editor as a user would, through simulated keys and mouse, and checks what it
 * leaves in the document. Each test puts an effect on the first of two shapes, then runs the
 * dialog with a callback that acts inside its modal loop and a key that confirms or cancels.
 * Results are read back from the shapes' effects or by comparing the document's text from before
 * and after.
 */
#include "app/dialogs/effects/style_dlog.h"

#include "app/dialogs/effects/gradient_bar.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/style/effects/gradient_entry.h"
#include "engine/style/effects/ss_gradient2.h"
#include "engine/style/effects/texture_effect.h"
#include "engine/style/shape_style_factory.h"
#include "gfx/font/qk_font.h"
#include "gui/widgets/qk_button.h"
#include "gui/window/qk_wnd.h"
#include "tests/engine/support/documents.h"
#include "tests/engine/support/mesh_fixtures.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/screenshot.h"
#include "tests/gui/support/scripted_file_dialogs.h"
#include "tests/gui/support/synthetic_input.h"

namespace {

/// Two selected shapes, of which the first gets the effect.
class EffectEditor : public GuiTest {
protected:
    EffectEditor() {
        fDoc.SetSelLayer(NewBoxLayer(fDoc, "Art", 1, 1));
        AddShapeOver(Mesh(), AddSquare(Mesh()));
        for (const auto& shape : Mesh().Shapes())
            shape->fSelected = true;
    }

    M_Mesh& Mesh() const { return *fDoc.SelLayer()->VectorMesh(); }
    // Returns the owning pointer by reference, so a test can replace the effect by assignment.
    std::unique_ptr<M_ShapeStyle>& EffectOf(int shape) const { return Mesh().GetShape(shape)->fMyStyle.fFillEffect; }
    SS_Gradient2& GradientOf(int shape) const { return dynamic_cast<SS_Gradient2&>(*EffectOf(shape)); }

    void Edit(int endKey, const std::function<void(StyleDlog&)>& work) {
        auto* dialog = new StyleDlog(nullptr, &fDoc, {{230, 120, 60, 255}, {255, 255, 255, 255}, 0},
                                     dynamic_cast<DescribedEffect&>(*EffectOf(0)));
        // The work is registered first because DoModal returns only once the dialog ends. A failed
        // ASSERT inside the work leaves just that lambda, so the end key is still pressed and the
        // test cannot hang there.
        WhenModal([&](QK_Wnd& window) {
            work(*dialog);
            PressKey(&window, endKey);
        });
        dialog->DoModal();
    }

    VexoDoc fDoc;
};

TEST_F(EffectEditor, ConfirmingAnUntouchedEditorChangesNoSetting) {
    Mesh().GetShape(1)->fSelected = false;
    fDoc.SetCurFrame(5);
    for (int id = 0; id < kStyleVertexGradient; ++id) {
        EffectOf(0) = CreateShapeStyle(id);
        const std::string before = DocumentText(fDoc);
        Edit(KEY_RETURN, [id](StyleDlog& dialog) {
            const Spot cornerOfPreview(dialog.DialogWnd(), {20, 20});
            EXPECT_TRUE(ComesToShow(cornerOfPreview, {255, 255, 255, 255})) << id;
            SaveScreenshot(dialog.DialogWnd(), "effect " + std::to_string(id));
        });
        EXPECT_EQ(DocumentText(fDoc), before) << id;
    }
}

TEST_F(EffectEditor, StopsReachAllSelectedShapesAndComeBackWithUndoOrCancel) {
    EffectOf(0) = CreateShapeStyle(kStyleGradient2);
    const std::string before = DocumentText(fDoc);
    const auto addAndMoveStop = [this](StyleDlog& dialog) {
        GradientBar* bar = dialog.Bar();
        Drag({bar, bar->MarkerAt(0.5f)}, {bar, bar->MarkerAt(0.8f)});
        // Only the first shape was given a gradient, so reading the second one's also shows that
        // the edit handed it over. The count is the two ends plus the new stop.
        ASSERT_EQ(GradientOf(1).CountEntries(), 3);
        EXPECT_NEAR(GradientOf(1).GetEntry(1)->fLocation.value, 0.8f, 0.01f);
        // The stop keeps the colour of the place where it was pressed: about 127, halfway between
        // 0 and 255, although it ends at 0.8.
        EXPECT_NEAR(GradientOf(1).GetEntry(1)->fColor.value.r, 127, 2);
    };

    // Cancelling comes first, so the confirmed run starts from the same document and one saved
    // text serves both checks.
    Edit(KEY_ESCAPE, addAndMoveStop);
    EXPECT_EQ(DocumentText(fDoc), before);
    Edit(KEY_RETURN, addAndMoveStop);
    EXPECT_TRUE(fDoc.IsDirty());
    fDoc.Undo();
    EXPECT_EQ(DocumentText(fDoc), before);
}

TEST_F(EffectEditor, AnEmptyGradientGetsTwoStopsAndDeletingEndsADrag) {
    EffectOf(0) = CreateShapeStyle(kStyleGradient2);
    GradientOf(0).PurgeEntries();
    Edit(KEY_RETURN, [](StyleDlog& dialog) {
        GradientBar* bar = dialog.Bar();
        PressMouse({bar, bar->MarkerAt(0.5f)});
        // The button is still down here. The move to 0.7 that follows must neither bring the stop
        // back nor drag another.
        PressKey(dialog.DialogWnd(), KEY_DELETE);
        MoveMouse({bar, bar->MarkerAt(0.7f)});
        ReleaseMouse({bar, bar->MarkerAt(0.7f)});
        Click({bar, bar->MarkerAt(0)});
        // With two stops left, deleting the one at 0 must not lower the count.
        PressKey(dialog.DialogWnd(), KEY_DELETE);
    });
    ASSERT_EQ(GradientOf(0).CountEntries(), 2);
    EXPECT_EQ(GradientOf(0).GetEntry(1)->fLocation.value, 1);
}

TEST_F(EffectEditor, AChosenTextureReachesAllSelectedShapesAndNamesItsButton) {
    EffectOf(0) = CreateShapeStyle(kStyleTexture2);
    ScriptedFileDialogs files;
    files.WillChoose({"/pictures/bricks.png"});
    Edit(KEY_RETURN, [](StyleDlog& dialog) {
        // The button is found by its position in the view tree, so rearranging the dialog's
        // controls means updating these indices.
        QK_View* controls = dialog.GetChild(0)->GetChild(0)->GetChild(2);
        auto* button = dynamic_cast<QK_Button*>(controls->GetChild(0));
        ASSERT_TRUE(button);
        Click(button);
        // The label is checked by its width, which fits the file name without its folder.
        EXPECT_EQ(button->InteriorWidth(), button->Font()->StringWidth("bricks.png"));
    });
    for (const int shape : {0, 1})
        EXPECT_STREQ(dynamic_cast<TextureEffect&>(*EffectOf(shape)).fPath, "/pictures/bricks.png");
}

}  // namespace
