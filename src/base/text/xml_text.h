#pragma once

#include <cstddef>
#include <string>
#include <string_view>

/// The length in bytes of the UTF-8 character that begins `text` when XML 1.0 allows that character, else 0 (also for
/// an empty text, a byte that begins no character, an overlong form, a surrogate and a character cut short).
size_t XmlCharacterLength(std::string_view text);

/// True when the text is UTF-8 of characters that XML 1.0 allows.
bool CanWriteXml(std::string_view text);

/// The text with each byte that does not begin a character that XML 1.0 allows turned into U+FFFD, so that any bytes,
/// such as a file's name, can go into a document that XML readers take.
std::string XmlSafeText(std::string_view text);

/// The text with each byte that begins no UTF-8 character turned into U+FFFD, as for a file's name that a service
/// takes only in UTF-8; unlike `XmlSafeText`, it keeps the control characters.
std::string Utf8SafeText(std::string_view text);
