#include "script/gui/qki_console_view.h"

#include <algorithm>

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/qk_app.h"

void QKi_ConsoleView::AddLine(const char* text, rgb_color color) {
    const QK_Font& font = *QK_App::gRegularFont;
    fLines.push_back({text, color, font.StringWidth(text)});
    if (fLines.size() > kMaxLines)
        fLines.pop_front();
    // As wide as the widest line held: one that has gone leaves no room to scroll to.
    const int width = std::ranges::max(fLines, {}, &Line::fWidth).fWidth;
    SetShape(width, font.LineToLineHeight() * int(fLines.size()));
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
