/*
 * Converts archive names between UTF-8, code page 437 and a one-byte form, and tests whether text
 * is strict UTF-8. The test and the narrowing step both walk the text through one lenient decoder,
 * which moves the index itself; the strict range checks are made only in the test. The code page
 * conversion goes the other way, by table lookup and a small encoder. No state is kept between
 * calls.
 */
#include "archive/zip/text.h"

#include <cstdint>

namespace zip {

namespace {

// Decodes one character at `i`; -1 for a malformed sequence.
int32_t NextCodePoint(const std::string& text, size_t& i) {
    auto byte = [&](size_t at) { return at < text.size() ? (unsigned char)text[at] : 0; };
    unsigned char lead = byte(i);
    int extra = lead < 0x80 ? 0 : (lead >> 5) == 6 ? 1 : (lead >> 4) == 14 ? 2 : (lead >> 3) == 30 ? 3 : -1;
    // A sequence cut off by the end of the text is malformed. Only one byte is skipped, so the
    // next byte is tried as a lead and the caller's loop still advances.
    if (extra < 0 || i + size_t(extra) >= text.size() + (extra == 0 ? 1 : 0)) {
        ++i;
        return -1;
    }
    // The mask keeps the lead's payload bits: 0x1F, 0x0F or 0x07 for one, two or three following
    // bytes.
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

// Code page 437's characters for the bytes 0x80 to 0xFF; the bytes below are ASCII.
constexpr char16_t kCodePage437[128] = {
    0x00C7, 0x00FC, 0x00E9, 0x00E2, 0x00E4, 0x00E0, 0x00E5, 0x00E7,  // 80
    0x00EA, 0x00EB, 0x00E8, 0x00EF, 0x00EE, 0x00EC, 0x00C4, 0x00C5,  // 88
    0x00C9, 0x00E6, 0x00C6, 0x00F4, 0x00F6, 0x00F2, 0x00FB, 0x00F9,  // 90
    0x00FF, 0x00D6, 0x00DC, 0x00A2, 0x00A3, 0x00A5, 0x20A7, 0x0192,  // 98
    0x00E1, 0x00ED, 0x00F3, 0x00FA, 0x00F1, 0x00D1, 0x00AA, 0x00BA,  // A0
    0x00BF, 0x2310, 0x00AC, 0x00BD, 0x00BC, 0x00A1, 0x00AB, 0x00BB,  // A8
    0x2591, 0x2592, 0x2593, 0x2502, 0x2524, 0x2561, 0x2562, 0x2556,  // B0
    0x2555, 0x2563, 0x2551, 0x2557, 0x255D, 0x255C, 0x255B, 0x2510,  // B8
    0x2514, 0x2534, 0x252C, 0x251C, 0x2500, 0x253C, 0x255E, 0x255F,  // C0
    0x255A, 0x2554, 0x2569, 0x2566, 0x2560, 0x2550, 0x256C, 0x2567,  // C8
    0x2568, 0x2564, 0x2565, 0x2559, 0x2558, 0x2552, 0x2553, 0x256B,  // D0
    0x256A, 0x2518, 0x250C, 0x2588, 0x2584, 0x258C, 0x2590, 0x2580,  // D8
    0x03B1, 0x00DF, 0x0393, 0x03C0, 0x03A3, 0x03C3, 0x00B5, 0x03C4,  // E0
    0x03A6, 0x0398, 0x03A9, 0x03B4, 0x221E, 0x03C6, 0x03B5, 0x2229,  // E8
    0x2261, 0x00B1, 0x2265, 0x2264, 0x2320, 0x2321, 0x00F7, 0x2248,  // F0
    0x00B0, 0x2219, 0x00B7, 0x221A, 0x207F, 0x00B2, 0x25A0, 0x00A0,  // F8
};

// Encodes at most three bytes, so `code` must stay below 0x10000, as every table entry does.
// 0x00C7 becomes C3 87.
void AppendUtf8(std::string& out, char32_t code) {
    if (code < 0x80) {
        out += char(code);
    } else if (code < 0x800) {
        out += char(0xC0 | (code >> 6));
        out += char(0x80 | (code & 0x3F));
    } else {
        out += char(0xE0 | (code >> 12));
        out += char(0x80 | ((code >> 6) & 0x3F));
        out += char(0x80 | (code & 0x3F));
    }
}

}  // namespace

bool is_utf8(const std::string& text) {
    // Well-formed as strict readers take it: no longer form than the code needs, no surrogate, nothing past U+10FFFF.
    constexpr int32_t kLeast[] = {0, 0x80, 0x800, 0x10000};
    for (size_t i = 0; i < text.size();) {
        const size_t start = i;
        const int32_t code = NextCodePoint(text, i);
        // On success `i - start - 1` is the number of following bytes. C0 AF decodes to 0x2F,
        // below the 0x80 a two-byte form needs, and is refused.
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
        // A malformed byte is copied unchanged. The reduction loses information: C5 81 is U+0141
        // and comes out as 0x41.
        out += code < 0 ? text[at] : char(code & 0xFF);
    }
    return out;
}

std::string code_page_437_to_utf8(const std::string& text) {
    std::string out;
    out.reserve(text.size());
    // The unsigned type keeps bytes from 0x80 up positive, so the table index stays within 0 to
    // 127.
    for (unsigned char c : text)
        AppendUtf8(out, c < 0x80 ? char32_t(c) : char32_t(kCodePage437[c - 0x80]));
    return out;
}

}  // namespace zip
