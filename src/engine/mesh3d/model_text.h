#pragma once

// Cutting the text of model files into lines and words.

#include <string_view>

#include "base/text/ascii.h"

/// Drops the byte order mark that some editors and scripts write before the text, which would otherwise stand in
/// front of the first line's keyword.
inline std::string_view WithoutByteOrderMark(std::string_view text) {
    constexpr std::string_view kByteOrderMark = "\xEF\xBB\xBF";
    return text.starts_with(kByteOrderMark) ? text.substr(kByteOrderMark.size()) : text;
}

/// Takes the next line that is not blank off `text`, trimmed. Empty at the end of the text.
inline std::string_view TakeLine(std::string_view& text) {
    text = TrimAsciiSpace(text);
    const std::string_view line = text.substr(0, text.find_first_of("\r\n"));
    text.remove_prefix(line.size());
    return TrimAsciiSpace(line);
}

/// Takes the first word off a trimmed line, and leaves the rest trimmed.
inline std::string_view TakeWord(std::string_view& line) {
    const std::string_view word = line.substr(0, line.find_first_of(" \t"));
    line = TrimAsciiSpace(line.substr(word.size()));
    return word;
}
