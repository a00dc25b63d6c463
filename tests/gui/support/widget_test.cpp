/*
 * Gives control tests their window and their means of checking it. ShowColumn stacks the views in
 * a layer that handles Tab and waits until the window is up; afterwards TakeCodes tells what the
 * controls sent, and PixelsOf what they painted.
 */
#include "tests/gui/support/widget_test.h"

#include "gui/window/qk_docking_wnd.h"
#include "gui/window/qk_layout_view.h"

std::vector<int> WidgetTest::TakeCodes() {
    std::vector<int> codes = App().Codes();
    App().fMessages.clear();
    return codes;
}

QK_LayoutView* ColumnOf(std::initializer_list<QK_View*> views) {
    auto* column = new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING});
    for (QK_View* view : views)
        column->AddChild(view);
    return column;
}

QK_Wnd* ShowColumn(std::initializer_list<QK_View*> views, QK_Point size) {
    auto* layer = new TabbingLayer;
    layer->AddChild(ColumnOf(views));
    layer->DoLayout();
    // The layout has to run first, as its result is the least size: a layer of 340 by 120 with a
    // wanted 300 by 200 becomes 340 by 200.
    layer->SetShape(std::max(size.x, layer->Shape().x), std::max(size.y, layer->Shape().y));
    auto* window = new QK_Wnd("Test", RectAt({60, 80}, layer->Shape()), false);
    window->AddLayer(layer);
    window->Show();
    AwaitWindow(window);
    return window;
}

std::vector<uint32_t> PixelsOf(QK_View* view) {
    std::vector<uint32_t> pixels;
    const QK_image* image = view->ViewImage();
    // A view without an image gives an empty vector, so two such views compare as equal.
    for (int y = 0; image && y < image->height; ++y) {
        for (int x = 0; x < image->width; ++x)
            pixels.push_back(image->Row32(y)[x].Word());
    }
    return pixels;
}
