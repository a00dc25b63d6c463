// Escapes, Base64 and obfuscation.

#include <algorithm>
#include <cstdlib>
#include <optional>
#include <span>

#include "base/text/ascii.h"
#include "base/text/qk_string.h"

namespace {

struct Escape {
    char fByte;
    std::string_view fText;
};

constexpr Escape kUrlEscapes[] = {{' ', "%20"}, {'"', "%22"}, {'#', "%23"}, {'%', "%25"},
                                  {'<', "%3C"}, {'>', "%3E"}, {'\\', "/"}};
// Those that can be undone: the last one makes a backslash a slash.
constexpr std::span<const Escape> kUrlPercentEscapes = std::span(kUrlEscapes).first(std::size(kUrlEscapes) - 1);
constexpr Escape kXmlEscapes[] = {{'&', "&amp;"}, {'\'', "&apos;"}, {'"', "&quot;"}, {'>', "&gt;"}, {'<', "&lt;"}};
constexpr Escape kJsonEscapes[] = {{'\\', "\\\\"}, {'"', "\\\""}, {'/', "\\/"},  {'\b', "\\b"},
                                   {'\f', "\\f"},  {'\n', "\\n"}, {'\r', "\\r"}, {'\t', "\\t"}};

std::string Escaped(std::string_view text, std::span<const Escape> escapes) {
    std::string result;
    for (const char byte : text) {
        const auto escape = std::ranges::find(escapes, byte, &Escape::fByte);
        if (escape == escapes.end())
            result += byte;
        else
            result += escape->fText;
    }
    return result;
}

std::string Unescaped(std::string_view text, std::span<const Escape> escapes) {
    std::string result;
    for (std::string_view rest = text; !rest.empty();) {
        const auto escape =
            std::ranges::find_if(escapes, [&](const Escape& candidate) { return rest.starts_with(candidate.fText); });
        const bool found = escape != escapes.end();
        result += found ? escape->fByte : rest.front();
        rest.remove_prefix(found ? escape->fText.size() : 1);
    }
    return result;
}

constexpr std::string_view kBase64Digits = "ABCDEFGHIJKLMNOPQRSTUVWXYZabcdefghijklmnopqrstuvwxyz0123456789+/";
constexpr int kDigitBits = 6;
constexpr unsigned kDigitMask = 63;

std::optional<std::string> DecodeBase64(std::string_view text) {
    std::string bytes;
    unsigned bits = 0;
    int bitCount = 0;
    for (const char c : text) {
        if (IsAsciiSpace(c) || c == '=')
            continue;
        const size_t digit = kBase64Digits.find(c);
        if (digit == std::string_view::npos)
            return std::nullopt;
        bits = bits << kDigitBits | static_cast<unsigned>(digit);
        bitCount += kDigitBits;
        if (bitCount >= 8) {
            bitCount -= 8;
            bytes += static_cast<char>(bits >> bitCount);
        }
    }
    if (bitCount == kDigitBits)  // A last group of one digit.
        return std::nullopt;
    return bytes;
}

}  // namespace

QK_String QK_String::URLEncode() const {
    return Escaped(fText, kUrlEscapes);
}

QK_String QK_String::EscapeXML() const {
    return Escaped(fText, kXmlEscapes);
}

QK_String QK_String::EscapeJSON() const {
    return Escaped(fText, kJsonEscapes);
}

QK_String QK_String::UnescapeJSON() const {
    return Unescaped(fText, kJsonEscapes);
}

QK_String QK_String::URLDecode() const {
    return Unescaped(fText, kUrlPercentEscapes);
}

QK_String QK_String::Base64EncodedStringFromData(const void* data, int size) {
    if (!data || size <= 0)
        return {};
    std::string text;
    unsigned bits = 0;
    int bitCount = 0;
    for (const unsigned char byte : std::span(static_cast<const unsigned char*>(data), size)) {
        bits = bits << 8 | byte;
        bitCount += 8;
        while (bitCount >= kDigitBits) {
            bitCount -= kDigitBits;
            text += kBase64Digits[bits >> bitCount & kDigitMask];
        }
    }
    if (bitCount > 0)
        text += kBase64Digits[bits << (kDigitBits - bitCount) & kDigitMask];
    while (text.size() % 4 != 0)
        text += '=';
    return text;
}

void QK_String::DataFromBase64EncodedString(const QK_String& text, void** data, int* size) {
    if (!data || !size)
        return;
    const std::optional<std::string> bytes = DecodeBase64(text.View());
    *data = bytes ? std::malloc(bytes->size() + 1) : nullptr;
    *size = *data ? static_cast<int>(bytes->copy(static_cast<char*>(*data), bytes->size())) : 0;
}

// Mirrors the visible ASCII characters, so the result is still valid UTF-8 and the mapping is its own inverse.
void QK_String::ObfuscateStr() {
    for (char& c : fText) {
        if (c >= '!' && c <= '~')
            c = static_cast<char>('!' + '~' - c);
    }
}

void QK_String::UnobfuscateStr() {
    ObfuscateStr();
}
