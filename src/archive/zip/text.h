#pragma once

#include <string>

namespace zip {

/// Each character of a UTF-8 text reduced to its low eight bits: the narrow form of names from hosts other than Unix.
std::string utf8_to_narrow(const std::string& text);
/// A name of code page 437 in UTF-8. Zip takes a name without the UTF-8 flag for that code page whatever the system
/// that reads it, and the zip of Windows and older tools write their names in it.
std::string code_page_437_to_utf8(const std::string& text);
/// Whether a text is well-formed UTF-8.
bool is_utf8(const std::string& text);

}  // namespace zip
