/*
 * Searches, compares and classifies the bytes of a BString, mostly by handing the work to
 * std::string and std::string_view. A failed search becomes -1 in the methods that return int and
 * BString::npos in those that return Size. Null C strings are replaced through OrEmpty first,
 * except in StartsWith, which refuses them.
 */
#include <algorithm>

#include "base/text/ascii.h"
#include "media/support/b_string.h"

namespace {

BString::Size OrMarker(size_t index) {
    return index == std::string::npos ? BString::npos : index;
}

int OrMinusOne(size_t index) {
    return index == std::string::npos ? -1 : static_cast<int>(index);
}

// The standard string functions must not be given a null pointer, so null is replaced here.
const char* OrEmpty(const char* text) {
    return text ? text : kEmptyString;
}

}  // namespace

int BString::Find(char byte, bool fromEnd) const {
    return OrMinusOne(fromEnd ? fText.rfind(byte) : fText.find(byte));
}

int BString::Find(const char* text) const {
    return OrMinusOne(fText.find(OrEmpty(text)));
}

int BString::Freq(char byte) const {
    return static_cast<int>(std::ranges::count(fText, byte));
}

BString::Size BString::find(const BString& text, Size from) const {
    return OrMarker(fText.find(text.fText, from));
}

// The match must lie wholly within the first `end` bytes, whereas std::string::rfind limits only
// its start: "abc" in "abcabc" with end 5 gives 0, not 3.
BString::Size BString::rfind(const BString& text, Size end) const {
    return OrMarker(std::string_view(fText).substr(0, end).rfind(text.fText));
}

BString::Size BString::rfind(char byte, Size limit) const {
    const Size index = OrMarker(fText.rfind(byte));
    return index <= limit ? index : npos;
}

BString::Size BString::find_first_of(const char* set, Size from) const {
    return OrMarker(fText.find_first_of(OrEmpty(set), from));
}

BString::Size BString::find_last_of(const char* set, Size /*ignored*/) const {
    return OrMarker(fText.find_last_of(OrEmpty(set)));
}

// The index counts from `from`, not from the start of the text as in the overload for one byte.
BString::Size BString::find_first_not_of(const char* set, Size from) const {
    return OrMarker(Mid(from).fText.find_first_not_of(OrEmpty(set)));
}

BString::Size BString::find_first_not_of(char byte, Size from) const {
    return OrMarker(fText.find_first_not_of(byte, from));
}

BString::Size BString::find_last_not_of(const char* set, Size end) const {
    return OrMarker(std::string_view(fText).substr(0, end).find_last_not_of(OrEmpty(set)));
}

bool BString::StartsWith(const char* prefix, BString* rest) const {
    if (!prefix || !fText.starts_with(prefix))
        return false;
    // `rest` is written only on a match; after a failure it keeps its old value.
    if (rest)
        *rest = Mid(std::string_view(prefix).size());
    return true;
}

bool BString::IsSameAs(const char* text, bool exactCase) const {
    return exactCase ? fText == OrEmpty(text) : EqualsIgnoringCase(fText, OrEmpty(text));
}

bool BString::IsAscii() const {
    // The parameter is unsigned because a signed char of 0x80 or more would be negative and pass
    // the test.
    return std::ranges::all_of(fText, [](unsigned char byte) { return byte < 0x80; });
}

bool BString::IsWord() const {
    return std::ranges::all_of(fText, [](char byte) { return IsAsciiLower(ToAsciiLower(byte)); });
}

// One leading sign is skipped by adding the bool as 0 or 1. No digit is required, so an empty text
// and a lone "+" pass, while "1.5" fails at the point.
bool BString::IsNumber() const {
    const bool hasSign = fText.starts_with('+') || fText.starts_with('-');
    return std::all_of(fText.begin() + hasSign, fText.end(), IsAsciiDigit);
}

// Consumes pattern and text from the front together. For "*.wav" and "kick.wav" the star is
// dropped, ".wav" is found at 4, "kick" is removed, and the four remaining bytes are matched one
// by one until both are empty.
bool BString::Matches(const char* patternText) const {
    constexpr char kWildcards[] = "*?";
    std::string_view pattern = OrEmpty(patternText);
    std::string_view text = fText;
    while (!pattern.empty()) {
        if (pattern.front() == '*') {
            // Skips the whole run of wildcards, so a '?' right after a star demands no byte of its
            // own.
            const size_t literal = pattern.find_first_not_of(kWildcards);
            if (literal == pattern.npos)
                return true;
            pattern.remove_prefix(literal);
            const size_t found = text.find(pattern.substr(0, pattern.find_first_of(kWildcards)));
            if (found == text.npos)
                return false;
            text.remove_prefix(found);
        }
        // The test for an empty text must come first, since front() needs at least one byte.
        if (text.empty() || (pattern.front() != '?' && pattern.front() != text.front()))
            return false;
        pattern.remove_prefix(1);
        text.remove_prefix(1);
    }
    return text.empty();
}

int bsStricmp(const char* a, const char* b) {
    a = OrEmpty(a);
    b = OrEmpty(b);
    while (*a && ToAsciiLower(*a) == ToAsciiLower(*b)) {
        ++a;
        ++b;
    }
    // The casts give the same order whether plain char is signed or not: bytes from 0x80 up sort
    // before ASCII.
    return static_cast<signed char>(ToAsciiLower(*a)) - static_cast<signed char>(ToAsciiLower(*b));
}
