#pragma once

#include <string>
#include <string_view>

/// A text as it is drawn from left to right: the letters of Arabic given their joined forms, and each line's runs of
/// right-to-left script (Arabic, Hebrew and the like) in the order in which they are read from the right. Line breaks
/// stay where they are, and the marks and controls of direction, which have no glyphs, go. A text without right-to-left
/// letters comes back as it was, without the Unicode library.
std::u32string InVisualOrder(const std::u32string& text);

/// Whether the text holds a letter of a script written from right to left, one of Arabic's joined forms, or a mark that
/// sets a line from the right.
bool HoldsRightToLeft(const std::u32string& text);
/// The same for UTF-8, read only from the first byte that can begin such a letter.
bool HoldsRightToLeft(std::string_view text);

/// Whether a line is set from the right: its first letter of a strong direction, or a mark of direction, is
/// right-to-left. A line without right-to-left letters is not, and is only scanned.
bool SetsFromTheRight(std::string_view text);
