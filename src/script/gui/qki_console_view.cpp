#include "script/gui/qki_console_view.h"

#include <algorithm>

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/qk_app.h"

void QKi_ConsoleView::AddLine(const char* text, rgb_color color) {
    fLines.push_back({text, color});
    if (fLines.size() > kMaxLines)
        fLines.pop_front();
    const QK_Font& font = *QK_App::gRegularFont;
    SetShape(std::max(font.StringWidth(text), Width()), font.LineToLineHeight() * int(fLines.size()));
}

void QKi_ConsoleView::InitBackground() {
    if (QK_Graphics* g = ViewGraphics()) {
        g->Clear(QK_ColorOps::WindowBackground);
        g->SetFont(QK_App::gRegularFont);
        int top = 0;
        for (const Line& line : fLines) {
            g->SetColor(line.fColor);
            g->MoveTo(0, top);
            g->DrawString(line.fText, kTextRight, kTextBottom);  // To the right of the pen, and below it.
            top += QK_App::gRegularFont->LineToLineHeight();
        }
    }
    QK_View::InitBackground();
}
