#include "portable/pico/json_string_decoder.h"

#include <charconv>
#include <utility>

#include "portable/pico/pico_utf8.h"

namespace {

constexpr std::string_view kEscapeLetters = "\"/\\bfnrt";
constexpr std::string_view kEscapeMeanings = "\"/\\\b\f\n\r\t";
constexpr int kDigitsInCode = 4;

constexpr wchar_t kFirstHighSurrogate = 0xD800;
constexpr wchar_t kFirstLowSurrogate = 0xDC00;
constexpr wchar_t kLastSurrogate = 0xDFFF;

void DeliverCharacter(wchar_t character, const JsonStringDecoder::Sink& sink) {
    const wchar_t wide[] = {character, 0};
    char bytes[8];
    sink({bytes, pico_wide_to_utf8(bytes, sizeof bytes, wide) - 1});
}

}  // namespace

JsonStringDecoder::Outcome JsonStringDecoder::Read(std::string_view& text, const Sink& sink) {
    while (!text.empty()) {
        if (fPlace != Place::Plain) {
            if (!(fPlace == Place::InCode ? ReadCodeDigit(text[0], sink) : ReadEscapeLetter(text[0], sink)))
                return Outcome::BadEscape;
            text.remove_prefix(1);
            continue;
        }

        if (text[0] != '\\')
            GiveUpSurrogate(sink);
        const std::string_view run = text.substr(0, text.find_first_of("\"\\"));
        sink(run);
        text.remove_prefix(run.size());
        if (text.empty())
            break;

        const bool closing = text[0] == '"';
        text.remove_prefix(1);
        if (closing)
            return Outcome::Closed;
        fPlace = Place::AfterBackslash;
    }
    return Outcome::NeedsMore;
}

bool JsonStringDecoder::ReadEscapeLetter(char letter, const Sink& sink) {
    if (letter == 'u') {
        fPlace = Place::InCode;
        fCode = 0;
        fCodeDigits = 0;
        return true;
    }
    const std::size_t index = kEscapeLetters.find(letter);
    if (index == std::string_view::npos)
        return false;
    GiveUpSurrogate(sink);
    sink(kEscapeMeanings.substr(index, 1));
    fPlace = Place::Plain;
    return true;
}

bool JsonStringDecoder::ReadCodeDigit(char digit, const Sink& sink) {
    unsigned value = 0;
    if (std::from_chars(&digit, &digit + 1, value, 16).ec != std::errc())
        return false;
    fCode = wchar_t(fCode * 16 + value);
    if (++fCodeDigits == kDigitsInCode) {
        DeliverCode(fCode, sink);
        fPlace = Place::Plain;
    }
    return true;
}

void JsonStringDecoder::DeliverCode(wchar_t code, const Sink& sink) {
    const bool isHigh = code >= kFirstHighSurrogate && code < kFirstLowSurrogate;
    const bool isLow = code >= kFirstLowSurrogate && code <= kLastSurrogate;
    if (isLow && fHighSurrogate) {
        const wchar_t high = std::exchange(fHighSurrogate, 0);
        DeliverCharacter(0x10000 + ((high - kFirstHighSurrogate) << 10) + (code - kFirstLowSurrogate), sink);
        return;
    }
    GiveUpSurrogate(sink);
    if (isHigh)
        fHighSurrogate = code;
    else
        DeliverCharacter(isLow ? pico_replacement_character : code, sink);
}

void JsonStringDecoder::GiveUpSurrogate(const Sink& sink) {
    if (std::exchange(fHighSurrogate, 0))
        DeliverCharacter(pico_replacement_character, sink);
}
