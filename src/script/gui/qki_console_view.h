#pragma once

#include <deque>
#include <string_view>

#include "base/math/rgb_color.h"
#include "gui/window/qk_view.h"

/// The console's most recent lines, each in its colour. The view is as large as they are, and no larger.
class QKi_ConsoleView : public QK_View {
public:
    static constexpr std::size_t kMaxLines = 128;

    struct Line {
        QK_String fText;
        rgb_color fColor;
        int fWidth;  ///< Points, in the regular font, of what is shown.
        /// How many times in a row the message that ends with this line came; the line shows the count after 1.
        int fTimes = 1;

        QK_String Shown() const;
    };

    /// Appends the lines of one message. A message that comes again straight after itself, as the error of a tool
    /// that fails at every move of the mouse does, is counted on its last line instead, so that it does not push out
    /// what came before it.
    void AddMessage(std::string_view text, rgb_color color);
    /// Oldest first.
    const std::deque<Line>& Lines() const { return fLines; }

    void InitBackground() override;

private:
    void AddLine(const char* text, rgb_color color);
    void FitLines();

    std::deque<Line> fLines;
    QK_String fLastMessage;
    rgb_color fLastColor{};
};
