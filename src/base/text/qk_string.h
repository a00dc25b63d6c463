#pragma once

#include <compare>
#include <cstddef>
#include <string>
#include <string_view>
#include <utility>

class QK_StringList;

/// The text type of every interface: UTF-8 bytes without embedded NULs. Lengths and indices count bytes, indices out
/// of range are clamped or ignored, a null pointer stands for the empty text, and nothing depends on the locale.
class QK_String {
public:
    QK_String() = default;
    QK_String(const char* text) : fText(text ? text : "") {}
    QK_String(std::string text) : fText(std::move(text)) {}
    explicit QK_String(std::string_view text) : fText(text) {}
    QK_String(const QK_String&) = default;
    QK_String(QK_String&&) noexcept = default;
    virtual ~QK_String() = default;

    QK_String& operator=(const QK_String&) = default;
    QK_String& operator=(QK_String&&) noexcept = default;
    QK_String& operator=(const char* text) { return Set(text); }
    QK_String& operator=(char byte);
    QK_String& operator=(int number);
    QK_String& operator=(float number);                 ///< With six decimals.
    QK_String& operator=(const unsigned short* units);  ///< Keeps the low byte of each unit.
    QK_String& Set(const char* text);
    QK_String& Set(const char* bytes, int count);
    void Free();

    operator const char*() const { return fText.c_str(); }
    const char* Buffer() const { return fText.c_str(); }
    char* Buffer() { return fText.data(); }  ///< Bytes may be changed through it, the length may not.
    const std::string& Std() const { return fText; }
    std::string_view View() const { return fText; }
    int Length() const { return static_cast<int>(fText.size()); }
    bool IsEmpty() const { return fText.empty(); }
    void Print() const;

    // Numbers. Reading takes the leading number, and gives 0 when there is none.
    int AsInt() const;
    float AsFloat() const;
    void* AsPtr() const;
    QK_String& SetFromPtr(const void* pointer);
    static QK_String PtrToString(const void* pointer, bool hex);
    [[gnu::format(printf, 1, 2)]] static QK_String StringWithFormat(const char* format, ...);

    // Single bytes and runs.
    char GetAt(int index) const;
    void SetAt(int index, char byte);
    void InsertAt(int index, char byte);
    void InsertStrAt(int index, const char* text);
    void RemoveAt(int index, int count = 1);

    // Appending.
    QK_String& operator+=(const char* text);
    QK_String& operator+=(const QK_String& text);
    QK_String& operator+=(char byte);
    QK_String& operator+=(int number);
    QK_String& operator+=(float number);  ///< With six decimals.
    QK_String& Append(const char* bytes, size_t count);
    QK_String& Add(const char* bytes, int count);

    // Comparison is by unsigned byte order.
    int Compare(const char* text) const { return fText.compare(text ? text : ""); }
    friend bool operator==(const QK_String& a, const QK_String& b) { return a.fText == b.fText; }
    friend bool operator==(const QK_String& a, const char* b) { return a.Compare(b) == 0; }
    friend std::strong_ordering operator<=>(const QK_String& a, const QK_String& b) { return a.fText <=> b.fText; }
    friend std::strong_ordering operator<=>(const QK_String& a, const char* b) { return a.Compare(b) <=> 0; }

    // Pieces.
    QK_String Left(int count) const;
    QK_String Right(int count) const;
    QK_String Slice(int from, int to) const;               ///< `to` is exclusive.
    QK_String LeftTo(char byte) const;                     ///< Before the first; empty when there is none.
    QK_String LeftToLast(char byte) const;                 ///< Before the last; everything when there is none.
    QK_String RightAfter(char byte) const;                 ///< After the last; empty when there is none.
    QK_String RightAfterFirst(char byte) const;            ///< After the first; empty when there is none.
    QK_String Substring(int field, char separator) const;  ///< Fields count from 0.
    QK_StringList Split(const char* separator) const;      ///< Keeps empty fields; gives at least one.
    static QK_String Join(const QK_StringList& items, const char* separator);
    /// `Split` and `Join` with a result that the caller deletes.
    [[nodiscard]] QK_StringList* ComponentsSeparatedByString(const char* separator) const;
    [[nodiscard]] static QK_String* JoinComponentsWithString(const QK_StringList& items, const char* separator);

    // Searches.
    int Find(char byte) const;  ///< -1 when absent.
    int ReverseFind(char byte) const;
    int Count(char byte) const;
    bool Contains(const char* text) const;
    bool BeginsWith(const char* text) const;
    bool EndsWith(const char* text) const;
    /// Takes composed and decomposed characters as equal. False when either text is empty.
    bool Contains_Unicode(const char* text, bool caseInsensitive) const;

    // Editing in place. Case and white space are those of ASCII.
    void ToUpper();
    void ToLower();
    void ReverseCase();
    void TrimLeft();
    void TrimRight();
    void TrimAllWhitespace();
    void Trim(char byte);  ///< Removes it everywhere, not only at the ends.
    void ReplaceChar(char from, char to);
    void ReplaceString(const char* find, const char* replacement);
    void MakeASCIISafe();
    void ConvertLineEndings(bool toUnix);
    /// These two drop the unfit bytes when `remove` is set, and otherwise put "_" in their place.
    void SanitizeFileName(bool remove);
    void SanitizeVariableName(bool remove);

    // Escapes and encodings.
    [[nodiscard]] QK_String URLEncode() const;  ///< For file references: a backslash becomes a slash.
    [[nodiscard]] QK_String URLDecode() const;  ///< Undoes `URLEncode`, but for the slashes.
    [[nodiscard]] QK_String EscapeXML() const;
    [[nodiscard]] QK_String EscapeJSON() const;
    [[nodiscard]] QK_String UnescapeJSON() const;
    static QK_String Base64EncodedStringFromData(const void* data, int size);
    /// The caller frees `*data` with free(). It is null when the text is not Base64.
    static void DataFromBase64EncodedString(const QK_String& text, void** data, int* size);
    /// Hides a text from a casual glance. This is no protection for a secret.
    void ObfuscateStr();
    void UnobfuscateStr();

    // UTF-8 characters.
    int VisibleCharLength() const;
    /// Shortens the text to `maxChars` characters, the ellipsis included, cutting at the end or in the middle.
    void TruncateVisibleChars(int maxChars, bool ellipsis, bool middle);
    static int AdvanceOneUTF8Character(const char* bytes, int index);  ///< Never passes the terminator.
    static int BackupOneUTF8Character(const char* bytes, int index);

private:
    std::string fText;
};

QK_String operator+(const QK_String& left, const QK_String& right);
QK_String operator+(const QK_String& left, const char* right);
QK_String operator+(const QK_String& left, char right);
QK_String operator+(const char* left, const QK_String& right);
QK_String operator+(char left, const QK_String& right);
