#pragma once

#include <cstdio>
#include <optional>

#include "media/support/b_string.h"

// Small text functions for plug-ins. The system's encoding is UTF-8 like our own, so nothing is ever converted.

BString MakeUuidString();
/// The time in seconds, "_" and a counter.
BString BMakeShortUUID();

/// Ignoring case, in all of Unicode.
bool StringEqual(const char* a, const char* b);
/// The caller frees the copy with free().
[[nodiscard]] char* StringToLower(const char* text);
char* bReplaceCharInString(char* text, char from, char to);
char* SpacesToUnderscores(char* text);
char* UnderscoresToSpaces(char* text);
const char* DBCSStrchr(const char* text, int byte);
const char* DBCSStrrchr(const char* text, int byte);
BString UTF8StrToSysEncodedStr(const char* text);
BString SysEncodedStrToUTF8Str(const char* text);

// A Pascal text is a byte of length and up to 255 bytes. The copies return 0, or -1 for a null argument.
BString FromPascalText(const unsigned char* text);
int CToPstrcpy(unsigned char* to, const char* from);
int PToCstrcpy(char* to, const unsigned char* from);

/// Drops a number's trailing zeros until it has only `decimals` decimals; with a negative limit also the point.
BString bsCompactFloat(const char* number, const int& decimals);

std::FILE* Bfopen(const char* path, const char* mode);
/// Reads a line that ends in CR, LF or both, and stores it with an LF. A backslash before the end joins the next line.
/// Returns null at the end of the file, with what there was of a last line in the buffer.
char* Bfgets(char* buffer, int size, std::FILE* file);

/// Holds a copy of a text in the system's encoding, or none.
class BSysStr {
public:
    explicit BSysStr(const char* text) : fText(text) {}
    virtual ~BSysStr() = default;

    void Set(const char* text) { fText.emplace(BString(text)); }
    void EmptyStr() { fText.reset(); }
    const char* Str() const { return fText ? fText->c_str() : nullptr; }

private:
    std::optional<BString> fText;
};

/// The same in the program's encoding.
class BIntStr : public BSysStr {
public:
    using BSysStr::BSysStr;
    void SetFromIntRepStr(const char* text) { Set(text); }
};
