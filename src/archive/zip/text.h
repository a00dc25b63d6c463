#pragma once

#include <string>

namespace zip {

/// Each character of a UTF-8 text reduced to its low eight bits: the narrow form of names from hosts other than Unix.
std::string utf8_to_narrow(const std::string& text);
/// A narrow name decoded from the system's current text encoding; bytes it cannot decode are taken as Latin-1.
std::string narrow_to_utf8(const std::string& text);
/// Whether a text is well-formed UTF-8.
bool is_utf8(const std::string& text);

}  // namespace zip
