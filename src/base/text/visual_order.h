#pragma once

#include <string>

/// A text as it is drawn from left to right: the letters of Arabic given their joined forms, and each line's runs of
/// right-to-left script (Arabic, Hebrew and the like) in the order in which they are read from the right. Line breaks
/// stay where they are. A text without right-to-left letters comes back as it was, without the Unicode library.
std::u32string InVisualOrder(const std::u32string& text);

/// Whether the text holds a letter of a script written from right to left, or one of Arabic's joined forms.
bool HoldsRightToLeft(const std::u32string& text);
