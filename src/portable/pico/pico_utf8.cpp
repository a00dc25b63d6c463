/*
 * Converts wide text to UTF-8 and back, one character at a time. Writing picks the length from the
 * character's value; reading takes it from the lead byte and checks the bytes that follow. Both
 * keep back one place of the buffer for the terminator.
 */
#include "portable/pico/pico_utf8.h"

#include <bit>
#include <cstdint>

#include "portable/pico/pico_assert.h"

namespace {

constexpr int kLongestSequence = 6;

/// The smallest character that needs a sequence of each length.
constexpr std::uint32_t kSmallestOfLength[kLongestSequence + 1] = {0, 0, 0x80, 0x800, 0x10000, 0x200000, 0x4000000};

int EncodedLength(std::uint32_t character) {
    int length = 1;
    while (length < kLongestSequence && character >= kSmallestOfLength[length + 1])
        ++length;
    return length;
}

void Encode(std::uint32_t character, int length, char* out) {
    for (int i = length - 1; i > 0; --i, character >>= 6)
        out[i] = char(0x80 | (character & 0x3F));
    // The cast keeps the low byte of the mark, which has as many leading ones as the sequence has
    // bytes. U+00E9 at length 2 stores 0xA9 last, then 0xC0 | 3 = 0xC3 in front.
    const unsigned leadMark = length == 1 ? 0 : 0xFF00u >> length;
    out[0] = char(leadMark | character);
}

/// The length of the sequence that a byte starts; 0 when it starts none.
int AnnouncedLength(unsigned char lead) {
    const int ones = std::countl_one(lead);
    if (ones == 0)
        return 1;
    // A single leading one marks a continuation byte; 0xFE and 0xFF have too many.
    return ones >= 2 && ones <= kLongestSequence ? ones : 0;
}

bool IsAcceptable(std::uint32_t character, int length) {
    // Unchecked, 0xC0 0x80 would decode to 0 and end the wide text early.
    const bool overlong = character < kSmallestOfLength[length];
    const bool surrogate = character >= 0xD800 && character <= 0xDFFF;
    const bool nonCharacter = character <= 0x10FFFF && (character & 0xFFFE) == 0xFFFE;
    return !overlong && !surrogate && !nonCharacter;
}

/// Reads one sequence and moves `text` past the bytes that belong to it.
wchar_t Decode(const char*& text, int length) {
    if (length == 1)
        return *text++;
    std::uint32_t character = *text++ & (0x7F >> length);
    for (int i = 1; i < length; ++i) {
        // The byte that does not fit stays unread: the next sequence starts at it, and a
        // terminator is not passed.
        if ((*text & 0xC0) != 0x80)
            return pico_replacement_character;
        character = (character << 6) | (*text++ & 0x3F);
    }
    return IsAcceptable(character, length) ? wchar_t(character) : pico_replacement_character;
}

std::size_t CountSequences(const char* text) {
    std::size_t count = 0;
    for (; *text; ++count) {
        int remaining = AnnouncedLength(*text++) - 1;
        while (remaining-- > 0 && *text)
            ++text;
    }
    return count;
}

}  // namespace

std::size_t pico_wide_to_utf8(char* buffer, std::size_t size, const wchar_t* text) {
    std::size_t needed = 0;
    std::size_t written = 0;
    for (; *text; ++text) {
        const int length = EncodedLength(*text);
        needed += length;
        // `needed` never shrinks, so after one character that does not fit no later one is
        // written. With size 4, lengths 2 and 3 store two bytes and return 6.
        if (buffer && needed < size) {
            Encode(*text, length, buffer + written);
            written = needed;
        }
    }
    if (buffer && size > 0)
        buffer[written] = 0;
    return needed + 1;
}

std::size_t pico_utf8_to_wide(wchar_t* buffer, std::size_t size, const char* text) {
    if (!buffer)
        return CountSequences(text) + 1;
    PICO_ASSERT(size > 1);

    std::size_t count = 0;
    while (*text && AnnouncedLength(*text) > 0) {
        // With size 3, "abcd" stores "ab" and returns 2 + 2 + 1 = 5.
        if (count == size - 1) {
            buffer[count] = 0;
            return count + CountSequences(text) + 1;
        }
        buffer[count++] = Decode(text, AnnouncedLength(*text));
    }
    buffer[count] = 0;
    return count + 1;
}
