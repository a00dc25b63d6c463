/*
 * Builds the encoded text byte by byte, so a character of several UTF-8 bytes becomes several
 * escapes.
 */
#include "base/text/percent_encode.h"

std::string PercentEncode(std::string_view text, std::string_view alsoPlain) {
    constexpr char kDigits[] = "0123456789ABCDEF";
    std::string encoded;
    for (const char c : text) {
        // Unsigned, so that the shift below gives 0 to 15 for bytes from 0x80 on too: 0xC3 becomes
        // "%C3".
        const auto byte = static_cast<unsigned char>(c);
        // ASCII by its ranges: the locale's classes would take more bytes as letters.
        const bool plain = (byte >= 'a' && byte <= 'z') || (byte >= 'A' && byte <= 'Z') ||
                           (byte >= '0' && byte <= '9') || byte == '-' || byte == '.' || byte == '_' || byte == '~' ||
                           alsoPlain.find(c) != std::string_view::npos;
        if (plain) {
            encoded += c;
        } else {
            encoded += '%';
            encoded += kDigits[byte >> 4];
            encoded += kDigits[byte & 15];
        }
    }
    return encoded;
}

std::string PercentEncodePathStep(std::string_view text) {
    // Only a whole step of dots needs this; PercentEncode leaves dots plain, so "..a" stays as it
    // is.
    if (text == "." || text == "..")
        return text.size() == 1 ? "%2E" : "%2E%2E";
    return PercentEncode(text);
}
