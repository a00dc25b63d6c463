// The operations that count characters rather than bytes.

#include <unicode/normalizer2.h>
#include <unicode/unistr.h>

#include <algorithm>

#include "base/text/qk_string.h"

namespace {

constexpr const char* kEllipsis = "\u2026";

/// The bytes of the character that begins with `lead`; 1 for a byte that begins none.
int SequenceLength(unsigned char lead) {
    if (lead < 0xC2 || lead > 0xF4)
        return 1;
    if (lead < 0xE0)
        return 2;
    return lead < 0xF0 ? 3 : 4;
}

int AdvanceCharacters(const char* bytes, int index, int count) {
    for (int i = 0; i < count; ++i)
        index = QK_String::AdvanceOneUTF8Character(bytes, index);
    return index;
}

icu::UnicodeString Decomposed(const char* text, bool foldCase) {
    icu::UnicodeString units = icu::UnicodeString::fromUTF8(text);
    if (foldCase)
        units.foldCase();
    UErrorCode status = U_ZERO_ERROR;
    const icu::Normalizer2* normalizer = icu::Normalizer2::getNFDInstance(status);
    return U_SUCCESS(status) ? normalizer->normalize(units, status) : units;
}

}  // namespace

bool QK_String::Contains_Unicode(const char* text, bool caseInsensitive) const {
    if (IsEmpty() || !text || !*text)
        return false;
    const icu::UnicodeString whole = Decomposed(Buffer(), caseInsensitive);
    const icu::UnicodeString part = Decomposed(text, caseInsensitive);
    return whole.indexOf(part) >= 0;
}

int QK_String::AdvanceOneUTF8Character(const char* bytes, int index) {
    const int end = index + SequenceLength(bytes[index]);
    while (index < end && bytes[index] != '\0')
        ++index;
    return index;
}

int QK_String::BackupOneUTF8Character(const char* bytes, int index) {
    for (--index; index > 0; --index) {
        const unsigned char byte = bytes[index];
        if (byte < 0x80 || SequenceLength(byte) > 1)
            return index;
    }
    return 0;
}

int QK_String::VisibleCharLength() const {
    int count = 0;
    for (int index = 0; fText[index] != '\0'; index = AdvanceOneUTF8Character(Buffer(), index))
        ++count;
    return count;
}

void QK_String::TruncateVisibleChars(int maxChars, bool ellipsis, bool middle) {
    const int length = VisibleCharLength();
    if (maxChars >= length)
        return;
    const bool marksCut = ellipsis && maxChars > 1;
    const int kept = std::max(marksCut ? maxChars - 1 : maxChars, 0);
    const int removed = length - kept;
    const int head = middle ? std::min(length / 2 - removed / 2 + 1, kept) : kept;

    const int cutStart = AdvanceCharacters(Buffer(), 0, head);
    const int cutEnd = AdvanceCharacters(Buffer(), cutStart, removed);
    fText.replace(cutStart, cutEnd - cutStart, marksCut ? kEllipsis : "");
}
