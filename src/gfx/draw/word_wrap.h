#pragma once

// The one wrapping of text into lines, for labels, fields, tooltips and drawn strings alike.

#include <functional>
#include <string>
#include <string_view>
#include <vector>

#include "base/text/qk_string.h"

class QK_Font;

/// Gives the width of a zero-terminated UTF-8 text.
using TextMeasure = std::function<int(const char*)>;

/// A line of a paragraph, to be drawn alone: led by a mark of the paragraph's direction where the line's own first
/// letter would set it the other way.
std::string InParagraphDirection(std::string_view line, bool paragraphFromTheRight);

/// Whether the text holds a line feed or a carriage return.
bool HasLineBreak(const char* text);

/// One line of a wrapped text, as a range of its bytes. The white space that ends the line belongs to it.
struct WordLine {
    int start = 0;
    int end = 0;
    /// Whether the paragraph the line belongs to is set from the right, as its first letter decides.
    bool paragraphFromTheRight = false;

    /// What a label draws: the line without white space at either end, led by a mark of its paragraph's direction
    /// where the line's own first letter would set it the other way.
    QK_String TrimmedIn(const QK_String& text) const;
};

/// What becomes of a word wider than a whole line.
enum class LongWords {
    Kept,  ///< It stands whole on a line of its own, and what passes the edge is not seen: the caret of a field needs
           ///< each line to end at a space or a break.
    Cut,   ///< It goes on over as many lines as it needs, cut after a slash where the folder name after it then fits a
           ///< line, else after the last character that fits: a label shows the whole of a long path this way.
};

/// Where one caller's wrapping differs from another's. Words break at spaces and line breaks for all of them.
struct WrapRules {
    LongWords longWords = LongWords::Kept;
    /// A carriage return followed by a line feed ends one line (labels and fields), or each ends a line of its own
    /// (drawn strings).
    bool pairedBreaks = true;
    /// White space at the start of a text or after a line break is drawn and takes room on its line (drawn strings),
    /// or is trimmed (labels and fields).
    bool keepsIndent = false;
    /// A line may also end after a tab, vertical tab or form feed (drawn strings), or only after a space (labels and
    /// fields, whose words run up to a space or a line break).
    bool breaksAfterTabs = false;
};

/// The rules of strings drawn with kTextWrap, and of tooltips.
inline constexpr WrapRules kDrawnTextRules{LongWords::Cut, false, true, true};

/// Wraps a text to `width`; a line break at the very end adds no line, and an empty text has no lines.
std::vector<WordLine> WrapWords(const QK_String& text, const TextMeasure& measure, int width, WrapRules rules = {});
/// The rules of labels and fields, measured in that font.
std::vector<WordLine> WrapWords(const QK_String& text, const QK_Font& font, int width,
                                LongWords longWords = LongWords::Kept);

/// The lines of a drawn string, right-trimmed, under kDrawnTextRules: every line no wider than `maxWidth` but for
/// a single character too wide by itself. A line is led by a mark of its paragraph's direction, as TrimmedIn's is.
std::vector<std::string> WrapText(const char* text, int maxWidth, const TextMeasure& measure);
