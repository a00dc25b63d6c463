#include "base/text/xml_text.h"

#include <algorithm>

namespace {

bool IsXmlChar(char32_t c) {
    return c == 0x9 || c == 0xA || c == 0xD || (c >= 0x20 && c <= 0xD7FF) || (c >= 0xE000 && c <= 0xFFFD) ||
           (c >= 0x10000 && c <= 0x10FFFF);
}

}  // namespace

size_t XmlCharacterLength(std::string_view text) {
    if (text.empty())
        return 0;
    const auto lead = static_cast<unsigned char>(text[0]);
    size_t extra = 0;
    char32_t c = lead;
    if (lead >= 0xF5)
        return 0;
    if (lead >= 0xF0) {
        extra = 3;
        c = lead & 0x07;
    } else if (lead >= 0xE0) {
        extra = 2;
        c = lead & 0x0F;
    } else if (lead >= 0xC2) {
        extra = 1;
        c = lead & 0x1F;
    } else if (lead >= 0x80) {
        return 0;
    }
    if (extra >= text.size())
        return 0;
    for (size_t k = 1; k <= extra; ++k) {
        const auto next = static_cast<unsigned char>(text[k]);
        if ((next & 0xC0) != 0x80)
            return 0;
        c = (c << 6) | (next & 0x3F);
    }
    // Overlong forms; surrogates and what lies beyond U+10FFFF are no characters of XML.
    if ((extra == 2 && c < 0x800) || (extra == 3 && c < 0x10000) || !IsXmlChar(c))
        return 0;
    return 1 + extra;
}

bool CanWriteXml(std::string_view text) {
    while (!text.empty()) {
        const size_t length = XmlCharacterLength(text);
        if (length == 0)
            return false;
        text.remove_prefix(length);
    }
    return true;
}

namespace {

/// Each character that `keeps` does not take, or byte that begins none, becomes U+FFFD.
template <class Keeps>
std::string Replaced(std::string_view text, Keeps keeps) {
    constexpr std::string_view kReplacement = "\xEF\xBF\xBD";
    std::string result;
    result.reserve(text.size());
    while (!text.empty()) {
        const size_t length = keeps(text);
        result += length == 0 ? kReplacement : text.substr(0, length);
        text.remove_prefix(std::max<size_t>(length, 1));
    }
    return result;
}

}  // namespace

std::string XmlSafeText(std::string_view text) {
    return Replaced(text, XmlCharacterLength);
}

std::string Utf8SafeText(std::string_view text) {
    // Below 0x80 every byte is a character; above, XML leaves out only U+FFFE and U+FFFF, which no name needs.
    return Replaced(text, [](std::string_view rest) {
        return static_cast<unsigned char>(rest.front()) < 0x80 ? size_t(1) : XmlCharacterLength(rest);
    });
}
