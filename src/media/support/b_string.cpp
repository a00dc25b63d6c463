/*
 * Implements a byte string on top of std::string that accepts null pointers and positions beyond
 * the end. Inserting, erasing and replacing all pass through Splice, and cutting out pieces
 * through Mid, so the clipping of positions rests on those two. Raw bytes with a length enter
 * through Counted. The formatting methods lead to FormatV, which builds the whole result before
 * any text is replaced.
 */
#include "media/support/b_string.h"

#include <algorithm>
#include <bit>
#include <cstdio>
#include <cstdlib>

#include "base/text/ascii.h"
#include "base/text/number_text.h"

namespace {

/// From the lead byte. A byte that cannot lead counts as a character.
BString::Size Utf8CharacterLength(unsigned char lead) {
    // The number of leading one bits is the length in bytes: 0xE2 is 11100010, so 3. A
    // continuation byte has a single one bit and counts as 1.
    const int ones = std::countl_one(lead);
    return ones >= 2 && ones <= 6 ? ones : 1;
}

template <class Number>
bool ParseWhole(const char* text, Number (*parse)(const char*, char**, int), Number* value) {
    char* end = nullptr;
    *value = parse(text, &end, 10);
    // An empty text fails because nothing was read; "12a" stores 12 but gives false.
    return end != text && *end == '\0';
}

}  // namespace

BString BString::Counted(const char* bytes, Size length) {
    // With npos the bytes must end in a zero; otherwise exactly this many are read, zeros
    // included.
    return !bytes || length == npos ? BString(bytes) : BString(std::string(bytes, length));
}

void BString::InitWith(const char* text, Size offset, Size length) {
    // The offset is not checked against the text, so it must lie within it.
    assign(text ? text + offset : nullptr, length);
}

char* BString::GetWriteBuf(Size length) {
    // The text has the full length at once and keeps its old bytes, so the caller must unget the
    // buffer to cut it to what was written.
    fText.resize(length);
    return fText.data();
}

BString BString::Mid(Size position, Size count) const {
    // substr throws for a position beyond the end, so the test comes first.
    return position < Length() ? fText.substr(position, count) : std::string();
}

BString BString::AfterFirst(char byte, bool invert) const {
    const int index = Find(byte);
    const BString after = index < 0 ? BString() : Mid(index + 1);
    // A byte at the very end also leaves nothing after it, so with `invert` "a:" gives "a:".
    return invert && after.IsEmpty() ? *this : after;
}

BString BString::AfterLast(char byte, bool invert) const {
    const int index = Find(byte, true);
    // Without the byte the index is -1, and Mid(0) gives the whole text.
    return invert && index < 0 ? BString() : Mid(index + 1);
}

BString BString::BeforeFirst(char byte, bool invert) const {
    const Size index = find(byte);
    return invert && index == npos ? BString() : Left(index);
}

BString BString::BeforeLast(char byte, bool invert) const {
    const int index = Find(byte, true);
    // A byte at the front counts like a missing one: "/a" gives nothing, or "/a" with `invert`.
    if (index > 0)
        return Left(index);
    return invert ? *this : BString();
}

BString BString::Strip(stripType sides) const {
    BString stripped = *this;
    if (sides & leading)
        stripped.Trim(false);
    if (sides & trailing)
        stripped.Trim(true);
    return stripped;
}

BString& BString::Trim(bool atEnd) {
    // base() points just past the last byte that is not a space, or to the beginning when there is
    // none, which empties the text.
    if (atEnd)
        fText.erase(std::find_if_not(fText.rbegin(), fText.rend(), IsAsciiSpace).base(), fText.end());
    else
        fText.erase(fText.begin(), std::ranges::find_if_not(fText, IsAsciiSpace));
    return *this;
}

BString& BString::TruncateUtf8(Size bufferSize) {
    Size length = 0;
    // The strict comparison keeps a byte for the terminator. An "a" followed by a two-byte
    // character needs a buffer of 4; with 3 only the "a" stays.
    while (length < Length() && length + Utf8CharacterLength(fText[length]) < bufferSize)
        length += Utf8CharacterLength(fText[length]);
    return Truncate(length);
}

BString& BString::MakeUpper() {
    std::ranges::transform(fText, fText.begin(), ToAsciiUpper);
    return *this;
}

BString& BString::MakeLower() {
    std::ranges::transform(fText, fText.begin(), ToAsciiLower);
    return *this;
}

BString::Size BString::Replace(const char* search, const char* replacement, bool all) {
    const BString from = search;
    const BString to = replacement;
    Size count = 0;
    // An empty search text would be found everywhere without end, so it replaces nothing.
    for (Size at = find(from); !from.IsEmpty() && at != npos && (all || count == 0); ++count) {
        Splice(at, from.Length(), to);
        // The search goes on behind the inserted text, so replacing "a" by "aa" in "aba" ends with
        // "aabaa" and a count of 2.
        at = find(from, at + to.Length());
    }
    return count;
}

BString& BString::Splice(Size position, Size count, const BString& text) {
    // std::string throws for a position beyond the end; clipping it turns such an edit into an
    // append.
    fText.replace(std::min(position, Length()), count, text.fText);
    return *this;
}

BString& BString::replace(Size position, Size count, Size copies, char byte) {
    return Splice(position, count, BString(byte, copies));
}

BString& BString::replace(Size position, Size count, const BString& text, Size textPosition, Size textCount) {
    return Splice(position, count, text.Mid(textPosition, textCount));
}

BString& BString::replace(Size position, Size count, const char* bytes, Size length) {
    return Splice(position, count, Counted(bytes, length));
}

bool BString::ToLong(long* value) const {
    return ParseWhole(c_str(), std::strtol, value);
}

bool BString::ToULong(unsigned long* value) const {
    return ParseWhole(c_str(), std::strtoul, value);
}

bool BString::ToDouble(double* value) const {
    *value = 0;
    NumberScanner scanner(fText);
    return scanner.Read(value) && scanner.Rest().empty();
}

BString BString::FormatV(const char* format, va_list arguments) {
    char* formatted = nullptr;
    // After a failure the pointer is undefined, so it must not be freed. Otherwise the buffer
    // belongs to this function.
    if (vasprintf(&formatted, format, arguments) < 0)
        return {};
    BString text = formatted;
    std::free(formatted);
    return text;
}

BString BString::Format(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    BString text = FormatV(format, arguments);
    va_end(arguments);
    return text;
}

int BString::PrintfV(const char* format, va_list arguments) {
    *this = FormatV(format, arguments);
    // The new text was complete before it replaced the old one, so an argument may point into this
    // very string.
    return static_cast<int>(Length());
}

int BString::Printf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    const int length = PrintfV(format, arguments);
    va_end(arguments);
    return length;
}

int BString::sprintf(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    PrintfV(format, arguments);
    va_end(arguments);
    return static_cast<int>(Length());
}
