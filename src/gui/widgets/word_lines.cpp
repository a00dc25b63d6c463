#include "gui/widgets/word_lines.h"

#include <string_view>

#include "base/text/ascii.h"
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

/// The bytes of [start, end) without white space at either end; empty where there are none but white space.
struct Ink {
    int start = 0;
    int end = 0;
};

Ink InkIn(std::string_view bytes, int start, int end) {
    while (start < end && IsAsciiSpace(bytes[start]))
        ++start;
    while (end > start && IsAsciiSpace(bytes[end - 1]))
        --end;
    return {start, end};
}

}  // namespace

QK_String WordLine::TrimmedIn(const QK_String& text) const {
    const Ink ink = InkIn(text.View(), start, end);
    return text.Slice(ink.start, ink.end);
}

// A word of white space alone leaves what the line shows as it was, so only a word with something to show is
// measured; a long run of spaces costs one look at each byte, not a measure of the whole line per space.
std::vector<WordLine> WrapWords(const QK_String& text, const QK_Font& font, int width) {
    const std::string_view bytes = text.View();
    std::vector<WordLine> lines;
    for (int start = 0; start < text.Length(); start = lines.back().end) {
        WordLine line{start, EndOfWord(text, start)};
        Ink shown = InkIn(bytes, line.start, line.end);
        bool fits = true;
        bool measured = false;
        while (line.end < text.Length() && !IsLineBreak(text.GetAt(line.end - 1))) {
            const WordLine longer{start, EndOfWord(text, line.end)};
            const Ink word = InkIn(bytes, line.end, longer.end);
            if (word.start < word.end) {
                shown = {shown.start < shown.end ? shown.start : word.start, word.end};
                fits = font.StringWidth(text.Slice(shown.start, shown.end)) <= width;
                measured = true;
            } else if (!measured) {
                fits = font.StringWidth(text.Slice(shown.start, shown.end)) <= width;
                measured = true;
            }
            if (!fits)
                break;
            line = longer;
        }
        lines.push_back(line);
    }
    return lines;
}
