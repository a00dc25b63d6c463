#pragma once

#include <optional>

#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"

/// One item of a tool list file.
class ToolListEntry {
public:
    enum Kind { kGroup = 1, kSpacer = 2, kTool = 3, kButton = 4, kColor = 5 };

    ToolListEntry(int kind, const char* text) : fKind(kind), fText(text) {}

    /// Of a colour entry: its colour made a little brighter, or the widget fill colour when the text is empty. Null
    /// for other kinds. Valid until the next call.
    rgb_color* Color();
    /// The same kind and, byte for byte, the same text.
    bool Matches(const ToolListEntry& other) const { return fKind == other.fKind && fText == other.fText; }

    int fKind;
    /// A group's name; a tool's or button's script name without ".lua"; "spacer"; or a colour as "%d %d %d %d".
    QK_String fText;

private:
    std::optional<rgb_color> fColor;
};
