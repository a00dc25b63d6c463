#include "gfx/draw/word_wrap.h"

#include <cstring>
#include <string_view>

namespace {

constexpr char kLineBreaks[] = "\n\r";
constexpr std::string_view kWhiteSpace = " \t\v\f";

std::string RightTrimmed(std::string_view text) {
    return std::string(text.substr(0, text.find_last_not_of(kWhiteSpace) + 1));
}

size_t EndOfCharacter(std::string_view text, size_t start) {
    size_t end = start + 1;
    while (end < text.size() && (text[end] & 0xC0) == 0x80)  // UTF-8 continuation bytes
        ++end;
    return end;
}

/// How many bytes of a text without line breaks go on its first line: at least one character.
size_t FirstLineLength(std::string_view text, int maxWidth, const TextMeasure& measure) {
    size_t afterSpace = 0;
    std::string line;
    for (size_t start = 0; start < text.size(); start = line.size()) {
        line.append(text.substr(start, EndOfCharacter(text, start) - start));
        if (kWhiteSpace.find(text[start]) != std::string_view::npos)
            afterSpace = line.size();
        else if (start > 0 && measure(line.c_str()) > maxWidth)
            return afterSpace > 0 ? afterSpace : start;
    }
    return text.size();
}

}  // namespace

bool HasLineBreak(const char* text) {
    return std::strpbrk(text, kLineBreaks) != nullptr;
}

std::vector<std::string> WrapText(const char* text, int maxWidth, const TextMeasure& measure) {
    std::vector<std::string> lines;
    while (*text) {
        std::string_view paragraph(text, std::strcspn(text, kLineBreaks));
        text += paragraph.size();
        if (*text)
            ++text;
        do {
            const size_t length = FirstLineLength(paragraph, maxWidth, measure);
            lines.push_back(RightTrimmed(paragraph.substr(0, length)));
            paragraph.remove_prefix(length);
        } while (!paragraph.empty());
    }
    return lines;
}
