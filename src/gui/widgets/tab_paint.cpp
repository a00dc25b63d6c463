#include "gui/widgets/tab_paint.h"

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_base_widget.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layer.h"

int TabHeight() {
    const int fontHeight = QK_App::gBoldFont->FontHeight();
    return fontHeight + fontHeight / 2 + 2;
}

int TabPitch(const char* label) {
    constexpr int kRoomAroundLabel = 14;
    return QK_App::gBoldFont->StringWidth(label ? label : "") + kRoomAroundLabel;
}

QK_Rect TabRectAt(int left, int pitch) {
    return {left, 1, left + pitch, TabHeight() - 1};
}

QK_Graphics* BeginTabPainting(QK_View& view, rgb_color background) {
    QK_Graphics* g = view.ViewGraphics();
    if (g) {
        g->Clear(background);
        g->SetFont(QK_App::gBoldFont);
    }
    return g;
}

void PaintTabPlate(QK_Graphics* g, const QK_Rect& tab, bool active) {
    const int radius = QK_BaseWidget::BigCornerRadius();
    const QK_Rect plate(tab.left, tab.top, tab.right, tab.bottom + radius + 1);
    if (active)
        PaintRect(g, plate, QK_ColorOps::TabBackground, radius);
    else
        PaintGradient(g, plate, QK_ColorOps::TabGradient1, QK_ColorOps::TabGradient2, radius);
    PaintRing(g, Inset(plate, 0, -1), radius, true);
}

void PaintTabSeam(QK_Graphics* g, const QK_Rect& tab) {
    const QK_Rect seam(tab.left + 1, tab.bottom + 1, tab.right - 1, tab.bottom + 2);
    PaintRect(g, seam, QK_ColorOps::WidgetShadow);
    PaintRect(g, Inset(seam, 1, 0), QK_ColorOps::TabBackground);
}

bool ClearLayerFocus(QK_View& view) {
    const WeakPtr<QK_View> watched = &view;
    if (QK_Layer* layer = view.Layer())
        layer->SetFocus(nullptr);
    return watched != nullptr;
}
