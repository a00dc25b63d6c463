#include "gui/widgets/word_lines.h"

#include "gfx/font/qk_font.h"

namespace {

bool IsLineBreak(char byte) {
    return byte == '\r' || byte == '\n';
}

/// A word includes the space or line break that ends it.
int EndOfWord(const QK_String& text, int start) {
    const std::string_view bytes = text.View();
    const size_t last = bytes.find_first_of(" \r\n", start);
    if (last == bytes.npos)
        return text.Length();
    return static_cast<int>(last) + (bytes.substr(last).starts_with("\r\n") ? 2 : 1);
}

}  // namespace

QK_String WordLine::TrimmedIn(const QK_String& text) const {
    QK_String line = text.Slice(start, end);
    line.TrimLeft();
    line.TrimRight();
    return line;
}

std::vector<WordLine> WrapWords(const QK_String& text, const QK_Font& font, int width) {
    std::vector<WordLine> lines;
    for (int start = 0; start < text.Length(); start = lines.back().end) {
        WordLine line{start, EndOfWord(text, start)};
        while (line.end < text.Length() && !IsLineBreak(text.GetAt(line.end - 1))) {
            const WordLine longer{start, EndOfWord(text, line.end)};
            if (font.StringWidth(longer.TrimmedIn(text)) > width)
                break;
            line = longer;
        }
        lines.push_back(line);
    }
    return lines;
}
