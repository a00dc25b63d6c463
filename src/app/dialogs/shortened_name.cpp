#include "app/dialogs/shortened_name.h"

#include <algorithm>
#include <string>
#include <string_view>

namespace {

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

// Only the bytes that are kept are copied: a label may be cut from a text of megabytes.
QK_String ShortenedName(const char* name, std::size_t limit) {
    const std::string_view text = name ? name : "";
    if (text.size() <= limit)
        return QK_String(text);
    std::size_t end = limit;
    while (end > 0 && IsContinuationByte(text[end]))
        --end;
    return QK_String(std::string(text.substr(0, end)) + "...");
}

QK_String OneLine(const char* name) {
    std::string text = name ? name : "";
    std::erase_if(text, [](char byte) { return byte == '\r' || byte == '\n'; });
    return text.c_str();
}
