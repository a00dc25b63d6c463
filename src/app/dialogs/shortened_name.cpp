#include "app/dialogs/shortened_name.h"

#include <algorithm>
#include <string>

namespace {

bool IsContinuationByte(char byte) {
    return (static_cast<unsigned char>(byte) & 0xC0) == 0x80;
}

}  // namespace

QK_String ShortenedName(const char* name, std::size_t limit) {
    std::string text = name ? name : "";
    if (text.size() <= limit)
        return text.c_str();
    std::size_t end = limit;
    while (end > 0 && IsContinuationByte(text[end]))
        --end;
    text.resize(end);
    return (text + "...").c_str();
}

QK_String OneLine(const char* name) {
    std::string text = name ? name : "";
    std::erase_if(text, [](char byte) { return byte == '\r' || byte == '\n'; });
    return text.c_str();
}
