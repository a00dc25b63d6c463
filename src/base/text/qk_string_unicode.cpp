// The operations that count characters rather than bytes.

#include <algorithm>
#include <string>

#include "base/text/qk_string.h"
#include "base/text/unicode_library.h"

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

/// What `produce(buffer, capacity, status)` writes, asked once for its length and once for its units.
template <typename Produce>
std::u16string Produced(Produce produce) {
    UErrorCode status = U_ZERO_ERROR;
    const int32_t length = produce(nullptr, 0, &status);
    if (status != U_BUFFER_OVERFLOW_ERROR && U_FAILURE(status))
        return {};
    std::u16string units(static_cast<size_t>(std::max(length, 0)), u'\0');
    status = U_ZERO_ERROR;
    produce(units.data(), length, &status);
    return units;
}

/// The text's characters decomposed (NFD), case-folded first on request. A byte that begins no character becomes
/// U+FFFD.
std::u16string Decomposed(const UnicodeFunctions& icu, const char* text, bool foldCase) {
    constexpr UChar32 kReplacement = 0xFFFD;
    std::u16string units = Produced([&](UChar* out, int32_t room, UErrorCode* status) {
        int32_t length = 0;
        icu.u_strFromUTF8WithSub(out, room, &length, text, -1, kReplacement, nullptr, status);
        return length;
    });
    if (foldCase) {
        units = Produced([&](UChar* out, int32_t room, UErrorCode* status) {
            return icu.u_strFoldCase(out, room, units.data(), int32_t(units.size()), U_FOLD_CASE_DEFAULT, status);
        });
    }
    UErrorCode status = U_ZERO_ERROR;
    const UNormalizer2* normalizer = icu.unorm2_getNFDInstance(&status);
    if (U_FAILURE(status))
        return units;
    std::u16string decomposed = Produced([&](UChar* out, int32_t room, UErrorCode* failure) {
        return icu.unorm2_normalize(normalizer, units.data(), int32_t(units.size()), out, room, failure);
    });
    return decomposed.empty() && !units.empty() ? units : decomposed;
}

}  // namespace

bool QK_String::Contains_Unicode(const char* text, bool caseInsensitive) const {
    if (IsEmpty() || !text || !*text)
        return false;
    const UnicodeFunctions* icu = UnicodeLibrary();
    if (!icu)
        return fText.find(text) != std::string::npos;
    const std::u16string whole = Decomposed(*icu, Buffer(), caseInsensitive);
    const std::u16string part = Decomposed(*icu, text, caseInsensitive);
    return !part.empty() &&
           icu->u_strFindFirst(whole.data(), int32_t(whole.size()), part.data(), int32_t(part.size())) != nullptr;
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
