#include "gfx/draw/word_wrap.h"

#include <cstring>
#include <string_view>

#include "base/text/ascii.h"
#include "base/text/visual_order.h"
#include "gfx/font/qk_font.h"

namespace {

constexpr char kLineBreaks[] = "\n\r";

bool IsLineBreak(char byte) {
    return byte == '\r' || byte == '\n';
}

/// A word includes the white space or line break that ends it.
int EndOfWord(const QK_String& text, int start, const WrapRules& rules) {
    const std::string_view bytes = text.View();
    const size_t last = bytes.find_first_of(rules.breaksAfterTabs ? " \t\v\f\r\n" : " \r\n", start);
    if (last == bytes.npos)
        return text.Length();
    return static_cast<int>(last) + (rules.pairedBreaks && bytes.substr(last).starts_with("\r\n") ? 2 : 1);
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

bool StartsCharacter(std::string_view bytes, int place) {
    constexpr unsigned char kContinuationMask = 0xC0;
    constexpr unsigned char kContinuation = 0x80;
    return place >= static_cast<int>(bytes.size()) ||
           (static_cast<unsigned char>(bytes[place]) & kContinuationMask) != kContinuation;
}

int CharacterStartAtOrBefore(std::string_view bytes, int place) {
    while (place > 0 && !StartsCharacter(bytes, place))
        --place;
    return place;
}

int NextCharacterStart(std::string_view bytes, int place) {
    do
        ++place;
    while (!StartsCharacter(bytes, place));
    return place;
}

/// Where a word too wide for the line is cut: after the last character that fits, and after one character at least.
/// A path is cut after the last slash of what fits instead, where the folder name after that slash then fits a line
/// of its own; a name too long for that would only leave a short line behind ("x/") and be cut all the same. The
/// widths of a word's starts only grow, so halving finds the end of what fits in a few measures, where a word of a
/// megabyte would take a measure for each of its characters.
int CutInWord(const QK_String& text, Ink word, const TextMeasure& measure, int width) {
    const std::string_view bytes = text.View();
    const auto fitsIn = [&](int start, int end) { return measure(text.Slice(start, end)) <= width; };
    int fits = NextCharacterStart(bytes, word.start);
    int passes = word.end;
    while (true) {
        int middle = CharacterStartAtOrBefore(bytes, fits + (passes - fits) / 2);
        if (middle <= fits)
            middle = NextCharacterStart(bytes, fits);
        if (middle >= passes)
            break;
        (fitsIn(word.start, middle) ? fits : passes) = middle;
    }
    constexpr char kSlashes[] = "/\\";
    const size_t slash = bytes.substr(0, fits).find_last_of(kSlashes);
    if (slash == bytes.npos || static_cast<int>(slash) <= word.start)
        return fits;
    const int nameStart = static_cast<int>(slash) + 1;
    const size_t nextSlash = bytes.substr(0, word.end).find_first_of(kSlashes, nameStart);
    const int nameEnd = nextSlash == bytes.npos ? word.end : static_cast<int>(nextSlash) + 1;
    return fitsIn(nameStart, nameEnd) ? nameStart : fits;
}

bool StartsParagraph(const QK_String& text, int place) {
    return place == 0 || IsLineBreak(text.GetAt(place - 1));
}

bool ParagraphFromTheRight(std::string_view bytes, int start) {
    const size_t end = bytes.find_first_of(kLineBreaks, start);
    return SetsFromTheRight(bytes.substr(start, end == bytes.npos ? bytes.npos : end - start));
}

}  // namespace

// A line is drawn alone, and set from the right or the left by its own first letter; the mark, which has no glyph,
// gives it its paragraph's direction instead. Words are wrapped in the order they were typed, and each line is then
// put in reading order.
std::string InParagraphDirection(std::string_view line, bool paragraphFromTheRight) {
    constexpr char kLeftToRightMark[] = "\u200E";
    constexpr char kRightToLeftMark[] = "\u200F";
    if (SetsFromTheRight(line) == paragraphFromTheRight)
        return std::string(line);
    return (paragraphFromTheRight ? kRightToLeftMark : kLeftToRightMark) + std::string(line);
}

QK_String WordLine::TrimmedIn(const QK_String& text) const {
    const Ink ink = InkIn(text.View(), start, end);
    return InParagraphDirection(text.View().substr(ink.start, ink.end - ink.start), paragraphFromTheRight);
}

// A word of white space alone leaves what the line shows as it was, so only a word with something to show is
// measured; a long run of spaces costs one look at each byte, not a measure of the whole line per space.
// Only a line of one word can be too wide: a second word joins a line only where both fit.
std::vector<WordLine> WrapWords(const QK_String& text, const TextMeasure& measure, int width, WrapRules rules) {
    const std::string_view bytes = text.View();
    const auto endOfWord = [&](int start) { return EndOfWord(text, start, rules); };
    const auto widthOf = [&](Ink ink) { return measure(text.Slice(ink.start, ink.end)); };
    std::vector<WordLine> lines;
    bool fromTheRight = false;
    for (int start = 0; start < text.Length(); start = lines.back().end) {
        if (StartsParagraph(text, start))
            fromTheRight = ParagraphFromTheRight(bytes, start);
        // An indent that is drawn is measured with the line.
        const bool indented = rules.keepsIndent && StartsParagraph(text, start);
        const auto inkOf = [&](int end) {
            Ink ink = InkIn(bytes, start, end);
            if (indented && ink.start < ink.end)
                ink.start = start;
            return ink;
        };
        WordLine line{start, endOfWord(start)};
        Ink shown = inkOf(line.end);
        bool fits = true;
        bool measured = false;
        while (line.end < text.Length() && !IsLineBreak(text.GetAt(line.end - 1))) {
            const WordLine longer{start, endOfWord(line.end)};
            const Ink word = InkIn(bytes, line.end, longer.end);
            if (word.start < word.end) {
                shown = inkOf(word.end);
                fits = widthOf(shown) <= width;
                measured = true;
            } else if (!measured) {
                fits = widthOf(shown) <= width;
                measured = true;
            }
            if (!fits)
                break;
            line = longer;
        }
        if (rules.longWords == LongWords::Cut && line.end == endOfWord(start)) {
            const Ink word = inkOf(line.end);
            const bool tooWide = word.start < word.end && widthOf(word) > width;
            // A word of one character stays whole, with the space after it.
            if (const int cut = tooWide ? CutInWord(text, word, measure, width) : word.end; cut < word.end)
                line.end = cut;
        }
        line.paragraphFromTheRight = fromTheRight;
        lines.push_back(line);
    }
    return lines;
}

std::vector<WordLine> WrapWords(const QK_String& text, const QK_Font& font, int width, LongWords longWords) {
    return WrapWords(text, [&font](const char* part) { return font.StringWidth(part); }, width, {longWords});
}

bool HasLineBreak(const char* text) {
    return std::strpbrk(text, kLineBreaks) != nullptr;
}

std::vector<std::string> WrapText(const char* text, int maxWidth, const TextMeasure& measure) {
    const QK_String whole = text;
    const std::string_view bytes = whole.View();
    std::vector<std::string> lines;
    for (const WordLine& line : WrapWords(whole, measure, maxWidth, kDrawnTextRules)) {
        const Ink ink = InkIn(bytes, line.start, line.end);
        const int start = StartsParagraph(whole, line.start) ? line.start : ink.start;
        lines.push_back(InParagraphDirection(bytes.substr(start, ink.end > ink.start ? ink.end - start : 0),
                                             line.paragraphFromTheRight));
    }
    return lines;
}
