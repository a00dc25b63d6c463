#pragma once

#include <cstdarg>
#include <string>
#include <string_view>

inline constexpr char kEmptyString[] = "";

/// The text type of the plug-in interface: UTF-8 bytes. A null pointer stands for the empty text, positions beyond the
/// end are clipped, and case and white space are those of ASCII.
class BString {
public:
    using Size = unsigned long;
    /// As a length, up to the end; from the lower-case searches, not found.
    static constexpr Size npos = 0xFFFFFF9B;
    enum stripType { leading = 1, trailing = 2, both = 3 };

    BString() = default;
    BString(const char* text) : fText(text ? text : kEmptyString) {}
    BString(std::string text) : fText(std::move(text)) {}
    BString(char byte, Size count) : fText(count, byte) {}
    BString(const void* begin, const void* end)
        : fText(static_cast<const char*>(begin), static_cast<const char*>(end)) {}

    BString& operator=(const char* text) { return *this = BString(text); }
    BString& operator=(const unsigned char* text) { return *this = reinterpret_cast<const char*>(text); }
    BString& operator=(char byte) { return *this = BString(byte, 1); }
    void InitWith(const char* text, Size offset, Size length);
    void AssignCopy(Size length, const char* bytes) { assign(bytes, length); }
    BString& assign(const char* bytes, Size length) { return *this = Counted(bytes, length); }
    void Reinit() { fText.clear(); }
    void swap(BString& other) { fText.swap(other.fText); }

    const char* c_str() const { return fText.c_str(); }
    const std::string& Std() const { return fText; }
    Size Length() const { return fText.size(); }
    bool IsEmpty() const { return fText.empty(); }
    friend auto operator<=>(const BString&, const BString&) = default;

    /// Room for `length` bytes and a terminator, to be filled and handed back with `UngetWriteBuf`.
    char* GetWriteBuf(Size length);
    void UngetWriteBuf() { Truncate(fText.find('\0')); }
    void UngetWriteBuf(Size length) { Truncate(length); }
    void Alloc(Size capacity) { fText.reserve(capacity); }
    void Shrink() { fText.shrink_to_fit(); }
    void AllocCopy(BString& copy, Size length, Size offset) const { copy = Mid(offset, length); }

    // Growing.
    void ConcatSelf(Size length, const char* bytes) { append(bytes, length); }
    BString& append(const char* bytes, Size length) { return *this << Counted(bytes, length); }
    BString& Append(const char* text) { return *this << text; }
    BString& Append(char byte, Size count) { return Pad(count, byte, true); }
    BString& Prepend(const BString& text) { return insert(0, text); }
    BString& operator<<(const BString& text) { return insert(Length(), text); }
    BString& operator<<(int number) { return *this << std::to_string(number); }
    BString& operator<<(unsigned long number) { return *this << std::to_string(number); }
    BString& insert(Size position, const BString& text) { return Splice(position, 0, text); }
    BString& Pad(Size count, char byte, bool atEnd) { return insert(atEnd ? Length() : 0, BString(byte, count)); }
    void resize(Size length, char byte) { fText.resize(length, byte); }
    friend BString operator+(const BString& left, const BString& right) { return left.fText + right.fText; }
    friend BString operator+(const BString& left, char right) { return left.fText + right; }
    friend BString operator+(char left, const BString& right) { return left + right.fText; }

    // Pieces. Without the byte, AfterFirst and BeforeLast give nothing and the other two everything; `invert` turns
    // nothing into everything for the former, and everything into nothing for the latter.
    BString Mid(Size position, Size count = npos) const;
    BString Left(Size count) const { return Mid(0, count); }
    BString Right(Size count) const { return count < Length() ? Mid(Length() - count) : *this; }
    BString AfterFirst(char byte, bool invert = false) const;
    BString AfterLast(char byte, bool invert = false) const;
    BString BeforeFirst(char byte, bool invert = false) const;
    BString BeforeLast(char byte, bool invert = false) const;
    // No ASCII byte occurs inside a UTF-8 character, so the plain forms are safe already.
    BString AfterFirst_MBSafe(char byte) const { return AfterFirst(byte); }
    BString AfterLast_MBSafe(char byte) const { return AfterLast(byte); }
    BString BeforeFirst_MBSafe(char byte) const { return BeforeFirst(byte); }
    BString BeforeLast_MBSafe(char byte) const { return BeforeLast(byte); }
    BString Strip(stripType sides) const;
    BString Lower() const { return BString(*this).MakeLower(); }
    BString Upper() const { return BString(*this).MakeUpper(); }

    // Changing in place.
    BString& Trim(bool atEnd);
    BString& Truncate(Size length) { return erase(length, npos); }
    /// Keeps the whole characters that fit, with a terminator, into a buffer of this size.
    BString& TruncateUtf8(Size bufferSize);
    BString& MakeUpper();
    BString& MakeLower();
    /// Returns the number of replacements.
    Size Replace(const char* search, const char* replacement, bool all);
    BString& erase(Size position, Size count) { return Splice(position, count, {}); }
    BString& replace(Size position, Size count, const char* text) { return Splice(position, count, text); }
    BString& replace(Size position, Size count, Size copies, char byte);
    BString& replace(Size position, Size count, const BString& text, Size textPosition, Size textCount);
    BString& replace(Size position, Size count, const char* bytes, Size length);

    // Searches that give -1 for not found.
    int Find(char byte, bool fromEnd = false) const;
    int Find(const char* text) const;
    int FindNoCase(const char* text) const { return Lower().Find(BString(text).Lower().c_str()); }
    int Freq(char byte) const;
    int Freq_MBSafe(char byte) const { return Freq(byte); }

    // Searches that give `npos`.
    Size find(const BString& text, Size from = 0) const;
    Size find(const char* bytes, Size from, Size length) const { return find(Counted(bytes, length), from); }
    Size find(char byte, Size from = 0) const { return find(BString(byte, 1), from); }
    /// The last one that ends at or before `end`.
    Size rfind(const BString& text, Size end = npos) const;
    Size rfind(const char* bytes, Size end, Size length) const { return rfind(Counted(bytes, length), end); }
    /// The last one of all, provided it is not beyond `limit`.
    Size rfind(char byte, Size limit = npos) const;
    Size find_first_of(const char* set, Size from = 0) const;
    Size find_last_of(const char* set, Size ignored = npos) const;
    /// Counted from `from`, not from the start.
    Size find_first_not_of(const char* set, Size from = 0) const;
    Size find_first_not_of(char byte, Size from = 0) const;
    Size find_last_not_of(const char* set, Size end = npos) const;
    Size find_last_not_of(char byte, Size end = npos) const { return find_last_not_of(BString(byte, 1).c_str(), end); }

    bool StartsWith(const char* prefix, BString* rest = nullptr) const;
    bool IsSameAs(const char* text, bool exactCase) const;
    bool IsAscii() const;
    bool IsWord() const;
    bool IsNumber() const;
    /// With '?' for one byte and '*' for a run, which ends where the literal text after it first occurs.
    bool Matches(const char* pattern) const;

    // These store the leading number, and are true when that is the whole text.
    bool ToLong(long* value) const;
    bool ToULong(unsigned long* value) const;
    bool ToDouble(double* value) const;

    [[gnu::format(printf, 1, 2)]] static BString Format(const char* format, ...);
    static BString FormatV(const char* format, va_list arguments);
    /// These replace the text and return its length.
    [[gnu::format(printf, 2, 3)]] int Printf(const char* format, ...);
    [[gnu::format(printf, 2, 3)]] int sprintf(const char* format, ...);
    int PrintfV(const char* format, va_list arguments);

private:
    static BString Counted(const char* bytes, Size length);
    BString& Splice(Size position, Size count, const BString& text);

    std::string fText;
};

/// The difference of the first bytes that differ once in lower case.
int bsStricmp(const char* a, const char* b);
