#include "gui/widgets/qk_short_button.h"

#include <algorithm>

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/qk_app.h"

QK_ShortButton::QK_ShortButton(const char* label, int message, int minWidth, unsigned resizingMode)
    : PressableWidget(resizingMode), fLabel(label), fMessage(message) {
    SetFont(QK_App::gBoldFont);
    SetShape(std::max(minWidth, Font()->StringWidth(fLabel) + WidgetHeight()), WidgetHeight());
}

void QK_ShortButton::RedrawMe(QK_Graphics* g) {
    PaintButtonFace(g, Bounds(), TinyCornerRadius(), IsPressed(), IsEnabled());
    PaintText(g, fLabel, IsPressed() ? Shifted(Bounds(), {1, 1}) : Bounds(), kTextCenter, LabelColor(IsEnabled()));
}
