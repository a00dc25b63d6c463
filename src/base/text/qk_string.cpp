// Assignment, numbers, single bytes and appending.

#include "base/text/qk_string.h"

#include <locale.h>

#include <algorithm>
#include <cstdarg>
#include <cstdint>
#include <cstdio>

#include "base/text/number_text.h"

namespace {

template <class Number>
Number LeadingNumber(std::string_view text) {
    // Stays 0 when the read fails, since the scanner then leaves its target alone.
    Number number = 0;
    NumberScanner(text).Read(&number);
    return number;
}

std::string FormatInCLocale(const char* format, va_list arguments) {
    static const locale_t kCLocale = newlocale(LC_ALL_MASK, "C", nullptr);
    // Switches the calling thread alone, and is undone below, so that a decimal point is a point
    // whatever locale the program has set.
    const locale_t previous = uselocale(kCLocale);

    // Measuring uses the arguments up, so the writing pass needs its own copy. A negative length,
    // which reports an error, becomes 0 and gives the empty text.
    va_list again;
    va_copy(again, arguments);
    std::string text(std::max(std::vsnprintf(nullptr, 0, format, arguments), 0), '\0');
    std::vsnprintf(text.data(), text.size() + 1, format, again);
    va_end(again);

    uselocale(previous);
    return text;
}

}  // namespace

// A zero byte gives the empty text, since appending ignores it.
QK_String& QK_String::operator=(char byte) {
    fText.clear();
    return *this += byte;
}

QK_String& QK_String::operator=(int number) {
    return *this = std::to_string(number);
}

QK_String& QK_String::operator=(float number) {
    return *this = FixedText(number);
}

QK_String& QK_String::operator=(const unsigned short* units) {
    fText.clear();
    // A unit whose low byte is zero, such as 0x0100, adds nothing but does not end the loop.
    for (; units && *units; ++units)
        *this += static_cast<char>(*units);
    return *this;
}

QK_String& QK_String::Set(const char* text) {
    fText.assign(text ? text : "");
    return *this;
}

QK_String& QK_String::Set(const char* bytes, int count) {
    if (!bytes || count <= 0)
        return Set("");
    fText.assign(bytes, count);
    return *this;
}

void QK_String::Free() {
    // The swap gives the storage back, which clear() need not do.
    std::string().swap(fText);
}

void QK_String::Print() const {
    std::puts(Buffer());
}

// "12abc" gives 12 and "3.7" gives 3; past the range of int the low 32 bits remain, so
// "4294967297" gives 1.
int QK_String::AsInt() const {
    return LeadingNumber<int>(fText);
}

// A number too large for a float counts as none: "1e99" gives 0.
float QK_String::AsFloat() const {
    return LeadingNumber<float>(fText);
}

// Reads decimal digits, the form that SetFromPtr writes, not the hexadecimal one of PtrToString.
void* QK_String::AsPtr() const {
    return reinterpret_cast<void*>(LeadingNumber<long long>(fText));
}

QK_String& QK_String::SetFromPtr(const void* pointer) {
    return *this = PtrToString(pointer, false);
}

QK_String QK_String::PtrToString(const void* pointer, bool hex) {
    const long long address = reinterpret_cast<std::intptr_t>(pointer);
    return hex ? StringWithFormat("%016llx", address) : QK_String(std::to_string(address));
}

QK_String QK_String::StringWithFormat(const char* format, ...) {
    va_list arguments;
    va_start(arguments, format);
    QK_String text = FormatInCLocale(format, arguments);
    va_end(arguments);
    return text;
}

char QK_String::GetAt(int index) const {
    return index >= 0 && index < Length() ? fText[index] : '\0';
}

void QK_String::SetAt(int index, char byte) {
    if (index < 0 || index >= Length())
        return;
    // A NUL ends the text there, as in a C string: SetAt(2, '\0') turns "abcd" into "ab".
    if (byte == '\0')
        fText.resize(index);
    else
        fText[index] = byte;
}

void QK_String::InsertAt(int index, char byte) {
    const char text[] = {byte, '\0'};
    InsertStrAt(index, text);
}

// An index below 0 inserts at the front, one past the end appends.
void QK_String::InsertStrAt(int index, const char* text) {
    if (text)
        fText.insert(std::clamp(index, 0, Length()), text);
}

// Clamping the index leaves the count as it is: RemoveAt(-2, 3) removes the first three bytes. A
// count that reaches past the end stops there.
void QK_String::RemoveAt(int index, int count) {
    fText.erase(std::clamp(index, 0, Length()), std::max(count, 0));
}

QK_String& QK_String::operator+=(const char* text) {
    if (text)
        fText += text;
    return *this;
}

QK_String& QK_String::operator+=(const QK_String& text) {
    fText += text.fText;
    return *this;
}

QK_String& QK_String::operator+=(char byte) {
    // Keeps a NUL from becoming part of the text, where it would hide what follows from readers of
    // Buffer().
    if (byte != '\0')
        fText += byte;
    return *this;
}

QK_String& QK_String::operator+=(int number) {
    return *this += std::to_string(number);
}

QK_String& QK_String::operator+=(float number) {
    return *this += FixedText(number);
}

QK_String& QK_String::Append(const char* bytes, size_t count) {
    if (bytes)
        fText.append(bytes, count);
    return *this;
}

// Negative counts must become 0 before they turn into size_t, where -1 would be a huge length.
QK_String& QK_String::Add(const char* bytes, int count) {
    return Append(bytes, std::max(count, 0));
}

QK_String operator+(const QK_String& left, const QK_String& right) {
    return left.Std() + right.Std();
}

QK_String operator+(const QK_String& left, const char* right) {
    return left.Std() + (right ? right : "");
}

QK_String operator+(const QK_String& left, char right) {
    // The += gives a reference to the temporary, which would be copied without the move.
    return std::move(QK_String(left) += right);
}

QK_String operator+(const char* left, const QK_String& right) {
    return (left ? left : "") + right.Std();
}

QK_String operator+(char left, const QK_String& right) {
    // Starts from an empty text, so that the byte is appended as a character and a NUL adds
    // nothing.
    return QK_String() + left + right;
}
