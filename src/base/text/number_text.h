#pragma once

#include <string>
#include <string_view>

// Numbers to and from text, the same under every locale.

/// As printf's "%.*f".
std::string FixedText(double value, int decimals = 6);

/// The form that documents use: a whole number without a point, anything else with up to six decimals. A value beyond
/// the range of int ends in a point, not-a-number is 0, and both infinities are 1000000.
std::string CompactText(float value);

/// CompactText when it reads back as `value`, else the shortest text without an exponent that does, so that a copy
/// made through text holds the very values of its original. Not-a-number and the infinities as CompactText.
std::string ExactText(float value);

/// The value that a document written with CompactText reads back: a size worked out in full precision that is stored
/// should be held as this, so that the story shows the same before it is saved and after it is opened again.
float AsCompactText(float value);

/// Room enough for WriteUsualCompactText.
inline constexpr int kUsualCompactTextRoom = 24;
/// CompactText of a value in the range of int, not-a-number and the infinities included, written at `out`, which has
/// room for kUsualCompactTextRoom bytes: the end of the text, which has no terminator. Null, having written nothing,
/// for any other value.
char* WriteUsualCompactText(float value, char* out);

/// Reads numbers off the front of a text, as scanf does: white space is skipped, then the longest number is taken.
/// A read that finds no number (or one that is not finite) returns false and leaves its target alone.
class NumberScanner {
public:
    explicit NumberScanner(std::string_view text) : fRest(text) {}

    bool Read(int* value);        ///< Keeps the low 32 bits of a longer number.
    bool Read(long long* value);  ///< Saturates.
    bool Read(float* value);
    bool Read(double* value);

    /// Reads into each target in turn, up to the first failure.
    template <class... Numbers>
    bool ReadAll(Numbers*... values) {
        return (Read(values) && ...);
    }

    std::string_view Rest() const { return fRest; }

private:
    std::string_view fRest;
};
