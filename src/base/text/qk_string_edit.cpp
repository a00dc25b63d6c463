// Editing a text in place.

#include <algorithm>

#include "base/text/ascii.h"
#include "base/text/qk_string.h"

namespace {

template <class IsUnfit>
void Sanitize(std::string& text, bool remove, IsUnfit isUnfit) {
    if (remove)
        std::erase_if(text, isUnfit);
    else
        std::ranges::replace_if(text, isUnfit, '_');
}

}  // namespace

void QK_String::ToUpper() {
    std::ranges::transform(fText, fText.begin(), ToAsciiUpper);
}

void QK_String::ToLower() {
    std::ranges::transform(fText, fText.begin(), ToAsciiLower);
}

void QK_String::ReverseCase() {
    for (char& c : fText)
        c = IsAsciiUpper(c) ? ToAsciiLower(c) : ToAsciiUpper(c);
}

void QK_String::TrimLeft() {
    fText.erase(fText.begin(), std::ranges::find_if_not(fText, IsAsciiSpace));
}

void QK_String::TrimRight() {
    while (!fText.empty() && IsAsciiSpace(fText.back()))
        fText.pop_back();
}

void QK_String::TrimAllWhitespace() {
    std::erase_if(fText, IsAsciiSpace);
}

void QK_String::Trim(char byte) {
    std::erase(fText, byte);
}

void QK_String::ReplaceChar(char from, char to) {
    std::ranges::replace(fText, from, to);
}

void QK_String::ReplaceString(const char* find, const char* replacement) {
    if (!find || !*find || !replacement)
        return;
    const std::string_view target = find;
    std::string result;
    size_t start = 0;
    for (size_t next = fText.find(target); next != std::string::npos; next = fText.find(target, start)) {
        result.append(fText, start, next - start).append(replacement);
        start = next + target.size();
    }
    fText = std::move(result.append(fText, start));
}

void QK_String::MakeASCIISafe() {
    std::ranges::replace_if(
        fText, [](unsigned char c) { return c >= 0x80; }, '?');
}

void QK_String::ConvertLineEndings(bool toUnix) {
    ReplaceString("\r\n", "\n");
    if (toUnix)
        ReplaceChar('\r', '\n');
    else
        ReplaceString("\n", "\r\n");
}

void QK_String::SanitizeFileName(bool remove) {
    static constexpr std::string_view kReserved = "<>:\"/\\|?*^";
    Sanitize(fText, remove, [](char c) { return kReserved.find(c) != std::string_view::npos; });
}

void QK_String::SanitizeVariableName(bool remove) {
    Sanitize(fText, remove, [](char c) { return !IsAsciiAlnum(c) && c != '_'; });
    if (IsAsciiDigit(GetAt(0)))
        InsertAt(0, '_');
}
