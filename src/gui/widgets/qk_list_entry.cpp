#include "gui/widgets/qk_list_entry.h"

#include <algorithm>

#include "gfx/image/qk_color_ops.h"
#include "gui/widgets/qk_list_view.h"
#include "gui/widgets/widget_paint.h"

void QK_ListEntry::DrawSelection(QK_Graphics& g) {
    if (fSelectable)
        PaintRect(&g, Bounds(), QK_ColorOps::Selection);
}

QK_Point QK_ListEntry::PreferredSize() {
    const QK_Point size = QK_LayoutView::PreferredSize();
    return {std::max(size.x, fList ? fList->LeastEntryWidth() : 0), size.y};
}

void QK_ListEntry::InitBackground() {
    QK_Graphics* g = ViewGraphics();
    if (!g)
        return;
    if (IsSelected())
        DrawSelection(*g);
    QK_LayoutView::InitBackground();
}
