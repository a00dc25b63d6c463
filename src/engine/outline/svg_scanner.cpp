/*
 * Cuts text off the front of a view, so that each call goes on where the last one stopped.
 */
#include "engine/outline/svg_scanner.h"

#include "base/text/ascii.h"
#include "base/text/number_text.h"
#include "engine/outline/text_obj.h"

std::string_view TakeUntil(std::string_view& text, std::string_view delimiters) {
    const std::string_view taken = text.substr(0, text.find_first_of(delimiters));
    // Without a delimiter `taken` is the whole text, and the minimum keeps the extra 1 from
    // reaching past its end.
    text.remove_prefix(std::min(text.size(), taken.size() + 1));
    return taken;
}

bool SvgScanner::AtEnd() {
    while (!fRest.empty() && (IsAsciiSpace(fRest[0]) || fRest[0] == ','))
        fRest.remove_prefix(1);
    return fRest.empty();
}

std::optional<float> SvgScanner::Number() {
    if (AtEnd())
        return std::nullopt;
    NumberScanner scanner(fRest);
    float number = 0;
    if (!scanner.Read(&number))
        return std::nullopt;
    // Reached only after a successful read, so a failed one leaves the character for
    // TakeCharacter(), though separators before it are gone.
    fRest = scanner.Rest();
    return TextObj::Tame(number);
}

std::optional<float> SvgScanner::Flag() {
    // From "0110" two calls take 0 and 1 and leave "10", where Number() would take it all as 110.
    if (AtEnd() || !IsAsciiDigit(fRest[0]))
        return Number();
    return static_cast<float>(TakeCharacter() - '0');
}

void SvgScanner::SkipNumberCharacters() {
    fRest.remove_prefix(std::min(fRest.size(), fRest.find_first_not_of(kSvgNumberCharacters)));
}

char SvgScanner::TakeCharacter() {
    const char character = fRest[0];
    fRest.remove_prefix(1);
    return character;
}

bool SvgScanner::TakeIf(char character) {
    if (fRest.empty() || fRest[0] != character)
        return false;
    fRest.remove_prefix(1);
    return true;
}
