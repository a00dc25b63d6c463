/*
 * Converts between byte strings and wide strings, and measures and checks UTF-8. UTF-8 is handled
 * by hand, in sequences of up to six bytes. Other encodings are decoded through iconv, under the
 * name that _codepage finds for the number, and encoded by keeping the low byte of each unit.
 * Decoding does not fail: malformed UTF-8 becomes U+FFFD, and bytes that iconv cannot convert are
 * carried over one by one.
 */
#include "archive/nio/utf8.h"

#include <iconv.h>
#include <langinfo.h>

#include <cerrno>
#include <cstdint>

namespace nio {

namespace {

constexpr wchar_t kReplacement = 0xFFFD;

// The platform's base text-encoding numbers that the converter knows by name.
struct PlatformEncoding {
    int base;
    const char* name;
};

// _codepage scans this in order. A name that iconv_open does not accept has the same effect in
// _widen as a number that is not listed: the bytes pass through.
constexpr PlatformEncoding kPlatformEncodings[] = {
    {0, "MACINTOSH"},       {1, "SHIFT_JIS"},         {2, "BIG5"},
    {3, "EUC-KR"},          {4, "MACARABIC"},         {5, "MACHEBREW"},
    {6, "MACGREEK"},        {7, "MACCYRILLIC"},       {21, "MACTHAI"},
    {25, "EUC-CN"},         {29, "MACCENTRALEUROPE"}, {35, "MACTURKISH"},
    {36, "MACCROATIAN"},    {37, "MACICELAND"},       {38, "MACROMANIA"},
    {0x98, "MACUKRAINIAN"}, {0x201, "ISO-8859-1"},    {0x202, "ISO-8859-2"},
    {0x203, "ISO-8859-3"},  {0x204, "ISO-8859-4"},    {0x205, "ISO-8859-5"},
    {0x206, "ISO-8859-6"},  {0x207, "ISO-8859-7"},    {0x208, "ISO-8859-8"},
    {0x209, "ISO-8859-9"},  {0x20F, "ISO-8859-15"},   {0x400, "CP437"},
    {0x410, "CP850"},       {0x500, "CP1252"},        {0x501, "CP1250"},
    {0x502, "CP1251"},      {0x503, "CP1253"},        {0x504, "CP1254"},
    {0x505, "CP1255"},      {0x506, "CP1256"},        {0x507, "CP1257"},
    {0x508, "CP1258"},      {0x600, "UTF-16BE"},      {0x920, "EUC-JP"},
    {0xA01, "SHIFT_JIS"},   {0xA02, "KOI8-R"},        {0xA03, "BIG5"},
    {0xA05, "MACINTOSH"},   {0xC01, "GBK"},           {0xC02, "GB18030"},
};

// The last of `n` bytes of a complete sequence; `value` is the decoded unit.
bool Refused(uint32_t value, size_t n) {
    if (n == 2)
        return value < 0x80;
    // Too long a form for its value: E0 80 AF decodes to 0x2F, below the 1 << 11 = 0x800 where
    // three bytes begin.
    if (n >= 3 && value < (uint32_t(1) << (5 * n - 4)))
        return true;
    if (value >= 0xD800 && value <= 0xDFFF)
        return true;
    // Catches the last two values of each 65536-value plane, such as U+FFFE and U+1FFFF. Values
    // from 0x110000 up are let through.
    return value < 0x110000 && (value & 0xFFFF) >= 0xFFFE;
}

}  // namespace

size_t utf8_size(wchar_t unit) {
    auto const u = int64_t(unit);
    return u < 0x80 ? 1 : u < 0x800 ? 2 : u < 0x10000 ? 3 : u < 0x200000 ? 4 : u < 0x4000000 ? 5 : 6;
}

size_t utf8_size(char lead) {
    auto const b = static_cast<unsigned char>(lead);
    if (b < 0x80)
        return 1;
    if (b < 0xC0 || b >= 0xFE)
        return 0;
    size_t n = 2;
    // Each further set bit adds a byte: 0xE2 has 0x20 set and 0x10 clear, so 3. The loop ends
    // because 0xFE and 0xFF were turned away above.
    for (unsigned mask = 0x20; b & mask; mask >>= 1)
        ++n;
    return n;
}

size_t utf8_size(const std::string& text) {
    size_t count = 0;
    for (size_t i = 0; i < text.size(); ++count) {
        size_t const n = utf8_size(text[i]);
        // A byte that cannot lead a sequence counts as one character, which also keeps the loop
        // moving.
        i += n == 0 ? 1 : n;
    }
    return count;
}

bool utf8_valid(const std::string& text) {
    size_t i = 0;
    while (i < text.size()) {
        size_t const n = utf8_size(text[i]);
        if (n == 0)
            return false;
        // Steps from lead to lead by the length each one announces; the bytes between are not
        // looked at.
        i += n;
    }
    return i == text.size();  // a last sequence that runs past the end is not valid
}

std::string to_utf8(const std::wstring& wide) {
    static constexpr unsigned char kLead[7] = {0, 0, 0xC0, 0xE0, 0xF0, 0xF8, 0xFC};
    std::string out;
    out.reserve(wide.size());
    for (wchar_t unit : wide) {
        // The signed comparison also sends negative units this way, so they go out as their low
        // byte; _widen relies on it for bytes it could not convert.
        if (int64_t(unit) <= 127) {
            out += static_cast<char>(unit & 0xFF);
            continue;
        }
        auto const u = uint32_t(unit);
        size_t const n = utf8_size(unit);
        // U+20AC has n = 3: 0xE0 | 2 gives E2, then the lower two groups of six bits give 82 and
        // AC.
        out += static_cast<char>(kLead[n] | (u >> (6 * (n - 1))));
        for (size_t k = n - 1; k-- > 0;)
            out += static_cast<char>(0x80 | ((u >> (6 * k)) & 0x3F));
    }
    return out;
}

std::wstring from_utf8(const std::string& text, bool strict) {
    std::wstring out;
    out.reserve(text.size());
    size_t i = 0;
    while (i < text.size()) {
        auto const lead = static_cast<unsigned char>(text[i]);
        size_t const n = utf8_size(text[i]);
        ++i;
        if (n <= 1) {
            out += n == 0 ? kReplacement : wchar_t(lead & 0x7F);
            continue;
        }
        // Keeps the value bits of the lead: for n = 3 the mask is 0x0F, and E2 leaves 2.
        uint32_t value = lead & ((1u << (7 - n)) - 1);
        size_t taken = 1;
        // Stops at a byte that does not continue the sequence and leaves it for the next round: E2
        // 41 gives U+FFFD and then "A".
        for (; taken < n && i < text.size() && (static_cast<unsigned char>(text[i]) & 0xC0) == 0x80; ++taken, ++i)
            value = (value << 6) | (static_cast<unsigned char>(text[i]) & 0x3F);
        if (taken < n || (strict && Refused(value, n)))
            out += kReplacement;
        else
            out += wchar_t(value);
    }
    return out;
}

std::wstring decode(const std::string& text, int encoding) {
    if (encoding == kUtf8Encoding)
        return from_utf8(text, true);
    std::wstring wide;
    _widen(text, wide, encoding);
    return wide;
}

std::string encode(const std::wstring& wide, int encoding) {
    if (encoding == kUtf8Encoding)
        return to_utf8(wide);
    std::string bytes;
    _narrowen(wide, bytes, encoding);
    return bytes;
}

void _narrowen(const std::wstring& wide, std::string& bytes, int) {
    bytes.clear();
    bytes.reserve(wide.size());
    for (wchar_t unit : wide)
        bytes += static_cast<char>(unit & 0xFF);
}

std::string _codepage(int encoding) {
    if (encoding < 0)
        return nl_langinfo(CODESET);
    // The upper 16 bits do not take part in the lookup: 0x10500 finds the entry for 0x500.
    int const base = encoding & 0xFFFF;
    for (PlatformEncoding const& e : kPlatformEncodings)
        if (e.base == base)
            return e.name;
    return {};
}

void _widen(const std::string& bytes, std::wstring& wide, int encoding) {
    wide.clear();
    if (bytes.empty())
        return;
    auto pass_through = [&] {
        wide.clear();
        // The sign is kept on purpose for to_utf8: where wchar_t is signed, byte E9 becomes -23,
        // and its low byte is written as E9 again, so the text survives unchanged.
        for (char byte : bytes)
            wide += wchar_t(static_cast<signed char>(byte));
    };
    std::string name = _codepage(encoding);
    iconv_t converter = name.empty() ? iconv_t(-1) : iconv_open("UTF-16LE", name.c_str());
    if (converter == iconv_t(-1) && encoding < 0)  // the system's encoding unknown: the platform's Roman one
        converter = iconv_open("UTF-16LE", _codepage(0).c_str());
    if (converter == iconv_t(-1))
        return pass_through();
    // Room for two UTF-16 units a byte.
    std::string units(bytes.size() * 4, '\0');
    char* in = const_cast<char*>(bytes.data());
    size_t in_left = bytes.size();
    char* to = units.data();
    size_t out_left = units.size();
    size_t const result = iconv(converter, &in, &in_left, &to, &out_left);
    iconv_close(converter);
    // The result is all or nothing. iconv also reports -1 for a sequence cut off at the end, and
    // what it had converted by then is dropped, as `wide` is still empty here.
    if (result == size_t(-1))  // a byte the encoding does not have: keep the bytes as they are
        return pass_through();
    size_t const produced = units.size() - out_left;
    // Joins each pair low byte first, as UTF-16LE lays it out, whatever the host's byte order: E9
    // 00 gives 0xE9. The casts keep a negative char from spilling into the upper bits.
    for (size_t k = 0; k + 1 < produced; k += 2)
        wide += wchar_t(static_cast<unsigned char>(units[k]) | static_cast<unsigned char>(units[k + 1]) << 8);
}

}  // namespace nio
