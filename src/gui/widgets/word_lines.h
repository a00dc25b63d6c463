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

/// Wraps the text of labels and fields. A word is never cut, however wide; a line break at the very end adds no line.
std::vector<WordLine> WrapWords(const QK_String& text, const QK_Font& font, int width);
