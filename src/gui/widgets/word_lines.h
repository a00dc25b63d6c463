#pragma once

#include <vector>

#include "base/text/qk_string.h"

class QK_Font;

/// One line of a wrapped text, as a range of its bytes. The white space that ends the line belongs to it.
struct WordLine {
    int start = 0;
    int end = 0;

    /// What is drawn: the line without white space at either end.
    QK_String TrimmedIn(const QK_String& text) const;
};

/// What becomes of a word wider than a whole line.
enum class LongWords {
    Kept,  ///< It stands whole on a line of its own, and what passes the edge is not seen: the caret of a field needs
           ///< each line to end at a space or a break.
    Cut,  ///< It goes on over as many lines as it needs, cut after a slash where one fits: a label shows the whole of a
          ///< long path this way.
};

/// Wraps the text of labels and fields; a line break at the very end adds no line.
std::vector<WordLine> WrapWords(const QK_String& text, const QK_Font& font, int width,
                                LongWords longWords = LongWords::Kept);
