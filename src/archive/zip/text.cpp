#include "archive/zip/text.h"

#include <iconv.h>
#include <langinfo.h>

#include <cstdint>

namespace zip {

namespace {

// Decodes one character at `i`; -1 for a malformed sequence.
int32_t NextCodePoint(const std::string& text, size_t& i) {
    auto byte = [&](size_t at) { return at < text.size() ? (unsigned char)text[at] : 0; };
    unsigned char lead = byte(i);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    if (extra < 0 || i + size_t(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return -1;
    }
    int32_t code = extra == 0 ? lead : lead & (0x3F >> extra);
    for (int k = 1; k <= extra; ++k) {
        unsigned char next = byte(i + size_t(k));
        if ((next & 0xC0) != 0x80) {
            ++i;
            return -1;
        }
        code = (code << 6) | (next & 0x3F);
    }
    i += size_t(extra) + 1;
    return code;
}

std::string Latin1ToUtf8(const std::string& text) {
    std::string out;
    for (unsigned char c : text) {
        if (c < 0x80) {
            out += char(c);
        } else {
            out += char(0xC0 | (c >> 6));
            out += char(0x80 | (c & 0x3F));
        }
    }
    return out;
}

}  // namespace

bool is_utf8(const std::string& text) {
    // Well-formed as strict readers take it: no longer form than the code needs, no surrogate, nothing past U+10FFFF.
    constexpr int32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const int32_t code = NextCodePoint(text, i);
        if (code < 0 || code < kLeast[i - start - 1] || (code >= 0xD800 && code <= 0xDFFF) || code > 0x10FFFF)
            return false;
    }
    return true;
}

std::string utf8_to_narrow(const std::string& text) {
    std::string out;
    for (size_t i = 0; i < text.size();) {
        size_t at = i;
        int32_t code = NextCodePoint(text, i);
        out += code < 0 ? text[at] : char(code & 0xFF);
    }
    return out;
}

std::string narrow_to_utf8(const std::string& text) {
    bool ascii = true;
    for (unsigned char c : text)
        ascii = ascii && c < 0x80;
    if (ascii)
        return text;
    iconv_t converter = iconv_open("UTF-8", nl_langinfo(CODESET));
    if (converter == iconv_t(-1))
        return Latin1ToUtf8(text);
    std::string out(text.size() * 4 + 4, '\0');
    char* in = const_cast<char*>(text.data());
    size_t in_left = text.size();
    char* to = out.data();
    size_t out_left = out.size();
    size_t result = iconv(converter, &in, &in_left, &to, &out_left);
    iconv_close(converter);
    if (result == size_t(-1) || in_left != 0)
        return Latin1ToUtf8(text);
    out.resize(out.size() - out_left);
    return out;
}

}  // namespace zip
