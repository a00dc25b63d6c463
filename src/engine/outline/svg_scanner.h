#pragma once

#include <optional>
#include <string_view>

/// What the numbers of path data and other lists are written with.
inline constexpr std::string_view kSvgNumberCharacters = "0123456789+-.eE";

/// Takes the text before the first of `delimiters` off `text`, and that delimiter.
std::string_view TakeUntil(std::string_view& text, std::string_view delimiters);

/// Reads the numbers and letters of path data and other lists, where separators may be left out: "M1.5.5-2".
class SvgScanner {
public:
    explicit SvgScanner(std::string_view text) : fRest(text) {}

    /// Passes over white space and commas.
    bool AtEnd();
    /// Takes nothing when something else comes next. The number is tamed for use as a coordinate.
    std::optional<float> Number();
    /// A flag of an arc, which is one digit even when more follow.
    std::optional<float> Flag();
    /// Only when not at the end.
    char TakeCharacter();
    /// Takes `character` when it comes next, with nothing before it: the unit of a number just read.
    bool TakeIf(char character);
    /// Passes over the characters that numbers are made of, up to the first other one.
    void SkipNumberCharacters();

private:
    std::string_view fRest;
};
