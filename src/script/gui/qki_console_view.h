#pragma once

#include <deque>

#include "base/math/rgb_color.h"
#include "gui/window/qk_view.h"

/// The console's most recent lines, each in its colour. The view is as large as they are, and no larger.
class QKi_ConsoleView : public QK_View {
public:
    static constexpr std::size_t kMaxLines = 128;

    struct Line {
        QK_String fText;
        rgb_color fColor;
        int fWidth;  ///< Points, in the regular font.
    };

    void AddLine(const char* text, rgb_color color);
    /// Oldest first.
    const std::deque<Line>& Lines() const { return fLines; }

    void InitBackground() override;

private:
    std::deque<Line> fLines;
};
