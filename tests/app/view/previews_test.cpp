/*
 * Draws the mesh, font and layer previews in real windows and judges each by single pixels read
 * back from its ViewGraphics(). Each test gives the preview its content, makes it redraw and then
 * samples points whose colour the content decides. The tools' fill colour is a shared global that
 * the drawing depends on, so it must be in place before the redraw.
 */
#include <gtest/gtest.h>

#include "app/view/layer_preview.h"
#include "app/view/qk_font_preview.h"
#include "app/view/qk_mesh_preview.h"
#include "base/util/scope_guard.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/vector/mesh_layer.h"
#include "engine/mesh/m_mesh.h"
#include "engine/mesh/m_shape.h"
#include "engine/vexo_globals.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "tests/engine/support/mesh_fixtures.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/screenshot.h"
#include "tests/support/found.h"

namespace {

using PreviewsTest = GuiTest;

TEST_F(PreviewsTest, MeshPreviewFillsAClosedSelectionOnce) {
    QK_MeshPreview* preview = WF_MeshPreview(200, 100);
    QK_Wnd* window = ShowInWindow(preview);
    M_Mesh& mesh = *preview->Mesh();
    mesh.AddLonePoint({4, 4}, 0);
    for (const QK_Vector2 point : {QK_Vector2(5, 4), QK_Vector2(5, 5), QK_Vector2(4, 5), QK_Vector2(4, 4)})
        mesh.AppendPoint(point, 0);
    mesh.SelectAll();
    EXPECT_FALSE(preview->CreateShape(true)) << "the curve is still open";

    // The lone point is number 0 and the loop appended 1 to 4, so point 4 lies on point 0 but
    // stays a separate end until the two are welded. Equal coordinates alone do not close the
    // curve.
    mesh.WeldPoints(4, 0, 0);
    mesh.SelectAll();
    EXPECT_TRUE(preview->CreateShape(true));
    EXPECT_FALSE(preview->CreateShape(true));
    preview->AutoZoom();
    preview->Refresh();
    SaveScreenshot(window, "mesh_preview");
    // The view is 200 by 100, so this is its centre, which the zoomed square must cover.
    EXPECT_EQ(preview->ViewGraphics()->PixelColor(100, 50), VexoGlobals::ToolFillCol) << "the tools' own fill";
}

TEST_F(PreviewsTest, FontPreviewContrastsWithTheFillColor) {
    QK_FontPreview* preview = WF_FontPreview(200, 41);
    QK_Wnd* window = ShowInWindow(preview);
    preview->SetFontName(First(QK_Font::FontNames()));
    preview->SetPreviewText("Sample");
    // The background goes by the fill: red asks for black, the dark grey 77 for white. Pixel (3,
    // 3) is in the corner, away from the sample text.
    for (const auto& [fill, background] :
         {std::pair(QK_ColorOps::Red, QK_ColorOps::Black), std::pair(rgb_color{77, 77, 77, 255}, QK_ColorOps::White)}) {
        const ScopedValue color(VexoGlobals::FillCol, fill);
        preview->Refresh();
        EXPECT_EQ(preview->ViewGraphics()->PixelColor(3, 3), background);
    }
    SaveScreenshot(window, "font_preview");
}

}  // namespace

namespace {

TEST_F(PreviewsTest, ALayerPreviewWithoutADocumentDrawsNothingNotEvenItsFrame) {
    auto* preview = new LayerPreview(false);
    preview->SetShape(120, 90);
    QK_Wnd* window = ShowInWindow(preview);
    // Sampled before the refresh, so the check needs no knowledge of what colour an undrawn view
    // has.
    const rgb_color untouched = preview->ViewGraphics()->PixelColor(0, 0);
    preview->Refresh();
    EXPECT_EQ(preview->ViewGraphics()->PixelColor(0, 0), untouched);

    VexoDoc doc;
    doc.SetShape(400, 300);
    doc.SetBackCol({10, 20, 30, 255});
    auto layer = std::make_unique<MeshLayer>();
    M_Shape& square = AddShapeOver(layer->fMesh, AddSquare(layer->fMesh, {-0.5f, -0.5f}));
    square.fMyStyle.fFillCol.SetValue(0, QK_ColorOps::Red);
    VexoLayer* shown = doc.AddLayer(std::move(layer));
    preview->SetLayer(&doc, shown);
    SaveScreenshot(window, "layer_preview");
    EXPECT_EQ(preview->ViewGraphics()->PixelColor(0, 0), QK_ColorOps::WidgetOutline) << "the frame";
    EXPECT_EQ(preview->ViewGraphics()->PixelColor(60, 45), QK_ColorOps::Red);
    // The document is a local of this test, so the preview must let go of it and its layer before
    // they are destroyed.
    preview->SetLayer(nullptr, nullptr);
}

}  // namespace
