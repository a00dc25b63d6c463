// Putting a text that holds right-to-left script in the order of its glyphs.

#include "base/text/visual_order.h"

#include <algorithm>
#include <cstdint>

#include <unicode/utf8.h>

#include "base/text/unicode_library.h"

namespace {

constexpr char32_t kRightToLeftMark = 0x200F;
constexpr char32_t kArabicLetterMark = 0x061C;

/// The blocks of the scripts written from right to left, and of Arabic's joined forms; the byte order mark at the end
/// of the last of them is not a letter. The right-to-left mark counts as one of them, as the Arabic letter mark in
/// the first block does: either sets a line of Latin from the right.
bool IsRightToLeft(char32_t c) {
    return (c >= 0x0590 && c <= 0x08FF) || (c >= 0xFB1D && c <= 0xFDFF) || (c >= 0xFE70 && c <= 0xFEFC) ||
           (c >= 0x10800 && c <= 0x10FFF) || (c >= 0x1E800 && c <= 0x1EFFF) || c == kRightToLeftMark;
}

bool IsLineBreak(char32_t c) {
    return c == '\r' || c == '\n';
}

std::u16string ToUnits(const std::u32string& text) {
    std::u16string units;
    units.reserve(text.size());
    for (const char32_t c : text) {
        if (c < 0x10000) {
            units.push_back(char16_t(c));
        } else {
            units.push_back(char16_t(0xD7C0 + (c >> 10)));
            units.push_back(char16_t(0xDC00 | (c & 0x3FF)));
        }
    }
    return units;
}

std::u32string FromUnits(const std::u16string& units) {
    std::u32string text;
    text.reserve(units.size());
    for (size_t i = 0; i < units.size(); ++i) {
        const char16_t unit = units[i];
        if (unit >= 0xD800 && unit < 0xDC00 && i + 1 < units.size() && units[i + 1] >= 0xDC00 &&
            units[i + 1] < 0xE000) {
            text.push_back(0x10000 + ((char32_t(unit) - 0xD800) << 10) + (char32_t(units[i + 1]) - 0xDC00));
            ++i;
        } else {
            text.push_back(unit);
        }
    }
    return text;
}

/// What `produce(buffer, capacity, status)` writes, asked once for its length and once for its units; empty when it
/// fails.
template <typename Produce>
std::u16string Produced(Produce produce, int32_t guess) {
    std::u16string units(static_cast<size_t>(std::max(guess, 1)), u'\0');
    UErrorCode status = U_ZERO_ERROR;
    int32_t length = produce(units.data(), int32_t(units.size()), &status);
    if (status == U_BUFFER_OVERFLOW_ERROR) {
        units.assign(static_cast<size_t>(std::max(length, 1)), u'\0');
        status = U_ZERO_ERROR;
        length = produce(units.data(), int32_t(units.size()), &status);
    }
    if (U_FAILURE(status))
        return {};
    units.resize(static_cast<size_t>(std::clamp(length, 0, int32_t(units.size()))));
    return units;
}

/// One line: shaped, then reordered. A line that the library refuses stays as it was.
std::u32string LineInVisualOrder(const UnicodeFunctions& icu, const std::u32string& line) {
    const std::u16string logical = ToUnits(line);
    const int32_t length = int32_t(logical.size());
    const std::u16string shaped = Produced(
        [&](UChar* out, int32_t room, UErrorCode* status) {
            return icu.u_shapeArabic(logical.data(), length, out, room,
                                     U_SHAPE_LETTERS_SHAPE | U_SHAPE_TEXT_DIRECTION_LOGICAL, status);
        },
        length);
    if (shaped.empty())
        return line;

    UErrorCode status = U_ZERO_ERROR;
    UBiDi* bidi = icu.ubidi_openSized(int32_t(shaped.size()), 0, &status);
    if (!bidi || U_FAILURE(status))
        return line;
    std::u16string visual;
    icu.ubidi_setPara(bidi, shaped.data(), int32_t(shaped.size()), UBIDI_DEFAULT_LTR, nullptr, &status);
    if (U_SUCCESS(status)) {
        visual = Produced(
            [&](UChar* out, int32_t room, UErrorCode* failure) {
                return icu.ubidi_writeReordered(bidi, out, room, UBIDI_DO_MIRRORING | UBIDI_REMOVE_BIDI_CONTROLS,
                                                failure);
            },
            int32_t(shaped.size()));
    }
    icu.ubidi_close(bidi);
    if (visual.empty())
        return line;
    // The library takes the other marks and controls of direction out, but keeps this one, which has no glyph.
    std::erase(visual, char16_t(kArabicLetterMark));
    return FromUnits(visual);
}

}  // namespace

bool HoldsRightToLeft(const std::u32string& text) {
    return std::any_of(text.begin(), text.end(), IsRightToLeft);
}

std::u32string InVisualOrder(const std::u32string& text) {
    if (!HoldsRightToLeft(text))
        return text;
    const UnicodeFunctions* icu = UnicodeLibrary();
    if (!icu)
        return text;
    std::u32string visual;
    visual.reserve(text.size());
    size_t start = 0;
    while (start <= text.size()) {
        const size_t end = std::find_if(text.begin() + start, text.end(), IsLineBreak) - text.begin();
        visual += LineInVisualOrder(*icu, text.substr(start, end - start));
        if (end == text.size())
            break;
        visual.push_back(text[end]);
        start = end + 1;
    }
    return visual;
}

bool HoldsRightToLeft(std::string_view text) {
    const auto* bytes = reinterpret_cast<const uint8_t*>(text.data());
    for (size_t position = 0; position < text.size();) {
        // Every character from U+0580 on begins with a byte of 0xD6 or more, and no other byte is as high: the text
        // before such a byte is passed over unread.
        if (bytes[position] < 0xD6) {
            ++position;
            continue;
        }
        UChar32 character;
        U8_NEXT(bytes, position, text.size(), character);
        if (character >= 0 && IsRightToLeft(char32_t(character)))
            return true;
    }
    return false;
}

bool SetsFromTheRight(std::string_view text) {
    if (!HoldsRightToLeft(text))
        return false;
    const UnicodeFunctions* icu = UnicodeLibrary();
    if (!icu)
        return false;
    const int32_t length = int32_t(std::min<size_t>(text.size(), INT32_MAX));
    constexpr UChar32 kReplacement = 0xFFFD;
    const std::u16string units = Produced(
        [&](UChar* out, int32_t room, UErrorCode* status) {
            int32_t written = 0;
            icu->u_strFromUTF8WithSub(out, room, &written, text.data(), length, kReplacement, nullptr, status);
            return written;
        },
        length);
    return icu->ubidi_getBaseDirection(units.data(), int32_t(units.size())) == UBIDI_RTL;
}
