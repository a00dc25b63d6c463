/*
 * Keeps the console's lines with their widths and draws them from the top down. AddMessage
 * compares a whole message with the one before, then either raises the count on the last line or
 * splits the text for AddLine. Both ways end in FitLines, so the view's size follows each change.
 */
#include "script/gui/qki_console_view.h"

#include <algorithm>
#include <string>

#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/qk_app.h"

QK_String QKi_ConsoleView::Line::Shown() const {
    if (fTimes == 1)
        return fText;
    QK_String count = QK_App::AppString("/Windows/Console/RepeatedTimes= (repeated %d times)");
    count.ReplaceString("%d", std::to_string(fTimes).c_str());
    return fText + count;
}

void QKi_ConsoleView::AddMessage(std::string_view text, rgb_color color) {
    if (!fLines.empty() && color == fLastColor && text == fLastMessage.View()) {
        Line& last = fLines.back();
        ++last.fTimes;
        // The count makes the line longer, so its width is measured again from the text as shown.
        last.fWidth = QK_App::gRegularFont->StringWidth(last.Shown().Buffer());
        FitLines();
        return;
    }
    fLastMessage = QK_String(text);
    fLastColor = color;
    do {
        // The text "a\nb\n" adds "a" and "b", as a final break starts no further line. An empty
        // text adds one empty line, because the body runs before the test. The last line may have
        // no break after it, so the length removed is capped at what is left.
        const std::string_view line = text.substr(0, text.find('\n'));
        AddLine(QK_String(line), color);
        text.remove_prefix(std::min(line.size() + 1, text.size()));
    } while (!text.empty());
}

void QKi_ConsoleView::AddLine(const char* text, rgb_color color) {
    fLines.push_back({text, color, QK_App::gRegularFont->StringWidth(text)});
    if (fLines.size() > kMaxLines)
        fLines.pop_front();
    FitLines();
}

// Needs at least one line, since the maximum of an empty range is undefined. Both callers have
// just added a line or counted on one.
void QKi_ConsoleView::FitLines() {
    // As wide as the widest line held: one that has gone leaves no room to scroll to.
    const int width = std::ranges::max(fLines, {}, &Line::fWidth).fWidth;
    SetShape(width, QK_App::gRegularFont->LineToLineHeight() * int(fLines.size()));
}

void QKi_ConsoleView::InitBackground() {
    if (QK_Graphics* g = ViewGraphics()) {
        g->Clear(QK_ColorOps::WindowBackground);
        g->SetFont(QK_App::gRegularFont);
        int top = 0;
        for (const Line& line : fLines) {
            g->SetColor(line.fColor);
            g->MoveTo(0, top);
            g->DrawString(line.Shown(), kTextRight, kTextBottom);  // To the right of the pen, and below it.
            top += QK_App::gRegularFont->LineToLineHeight();
        }
    }
    QK_View::InitBackground();
}
