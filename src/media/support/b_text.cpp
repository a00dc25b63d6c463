/*
 * Converts, compares and reads small C texts for callers that work with raw pointers. Buffers are
 * changed or filled in place and must be large enough, since only Bfgets is told a size. Bfgets
 * gets its bytes through ReadUnifyingLineEnds, so it has a single line end to test for.
 */
#include "media/support/b_text.h"

#include <algorithm>
#include <cstring>

#include "base/text/qk_string.h"
#include "base/util/uuid.h"

namespace {

constexpr size_t kMaxPascalLength = 255;

/// The next byte, with each of the four line ends as one LF.
int ReadUnifyingLineEnds(std::FILE* file) {
    const int byte = std::getc(file);
    if (byte != '\r' && byte != '\n')
        return byte;
    // Only the opposite byte completes a pair; anything else goes back, so that two LFs remain two
    // line ends.
    if (const int next = std::getc(file); next != (byte == '\r' ? '\n' : '\r'))
        std::ungetc(next, file);
    return '\n';
}

}  // namespace

BString MakeUuidString() {
    return generateUUID().Std();
}

BString BMakeShortUUID() {
    return generateShortUUID().Std();
}

// Null equals nothing, not even another null.
bool StringEqual(const char* a, const char* b) {
    if (!a || !b)
        return false;
    // Two texts that contain each other are equal.
    return (!*a && !*b) || (QK_String(a).Contains_Unicode(b, true) && QK_String(b).Contains_Unicode(a, true));
}

char* StringToLower(const char* text) {
    return text ? strdup(BString(text).Lower().c_str()) : nullptr;
}

char* bReplaceCharInString(char* text, char from, char to) {
    if (text)
        std::replace(text, text + std::strlen(text), from, to);
    return text;
}

char* SpacesToUnderscores(char* text) {
    return bReplaceCharInString(text, ' ', '_');
}

char* UnderscoresToSpaces(char* text) {
    return bReplaceCharInString(text, '_', ' ');
}

// Bytes of a longer UTF-8 character are all 0x80 or more, so a search for an ASCII byte cannot hit
// inside one.
const char* DBCSStrchr(const char* text, int byte) {
    return std::strchr(text, byte);
}

const char* DBCSStrrchr(const char* text, int byte) {
    return std::strrchr(text, byte);
}

BString UTF8StrToSysEncodedStr(const char* text) {
    return text;
}

BString SysEncodedStrToUTF8Str(const char* text) {
    return text;
}

BString FromPascalText(const unsigned char* text) {
    return text ? BString(text + 1, text + 1 + text[0]) : BString();
}

int CToPstrcpy(unsigned char* to, const char* from) {
    if (!to || !from)
        return -1;
    const size_t length = strnlen(from, kMaxPascalLength);
    // The buffers may overlap. The length is written after the move, because with `to` equal to
    // `from` it would overwrite the first byte. Texts over 255 bytes are cut.
    std::memmove(to + 1, from, length);
    to[0] = static_cast<unsigned char>(length);
    return 0;
}

int PToCstrcpy(char* to, const unsigned char* from) {
    if (!to || !from)
        return -1;
    // The text is copied out first, so `to` may be the same buffer as `from`. The copy ends at the
    // first zero byte.
    std::strcpy(to, FromPascalText(from).c_str());
    return 0;
}

BString bsCompactFloat(const char* number, const int& decimals) {
    BString text = number;
    double value = 0;
    const int point = text.Find('.', true);
    // The zeros at the end of "1.5e10" are not decimals.
    if (point < 0 || !text.ToDouble(&value) || text.find_first_of("eE") != BString::npos)
        return text;
    // Counts decimals as a signed int, so that 0 decimals still exceed a limit of -1.
    const auto exceedsLimit = [&] { return static_cast<int>(text.Length()) - point - 1 > decimals; };
    // With a limit of 2, "1.5000" becomes "1.50"; with -1, "2.000" becomes "2." and then "2".
    // Digits other than zero stay, even beyond the limit.
    while (exceedsLimit() && text.Std().back() == '0')
        text.Truncate(text.Length() - 1);
    if (exceedsLimit() && text.Std().back() == '.')
        text.Truncate(point);
    return text;
}

std::FILE* Bfopen(const char* path, const char* mode) {
    return std::fopen(path, mode);
}

char* Bfgets(char* buffer, int size, std::FILE* file) {
    if (!file || size < 1)
        return file ? buffer : nullptr;
    int length = 0;
    int byte = 0;
    while (length < size - 1 && byte != '\n' && byte != EOF) {
        byte = ReadUnifyingLineEnds(file);
        // Both the backslash and the line end become spaces, and the changed `byte` keeps the loop
        // running into the next line.
        if (byte == '\n' && length > 0 && buffer[length - 1] == '\\') {
            buffer[length - 1] = ' ';
            byte = ' ';
        }
        buffer[length++] = byte == EOF ? '\n' : static_cast<char>(byte);
    }
    buffer[length] = '\0';
    return byte == EOF ? nullptr : buffer;
}
