#pragma once

#include <algorithm>
#include <cstddef>
#include <cstdint>
#include <cstring>
#include <limits>
#include <string>
#include <string_view>
#include <utility>
#include <vector>

#include "base/math/math_fwd.h"
#include "base/result_codes.h"
#include "base/text/ascii.h"
#include "base/text/qk_string.h"

class QK_Path;
class QK_SecureAccess;

/// The token text in which documents, undo steps, copies and settings are written: numbers, booleans, bare words and
/// quoted strings, set apart by white space. A failed read returns false and leaves its target alone; a write to a
/// stream that was opened for reading does nothing. A stream belongs to one thread at a time.
class QK_IoStream {
public:
    static constexpr int kMaxTokenLength = 65'534;
    /// A quoted string may be as long as the writer writes it: it cannot be longer than the data that holds it, and
    /// its bytes are kept only as they are read, so a file that claims more gets no more memory than its own size.
    static constexpr int kMaxQuoteLength = std::numeric_limits<int>::max() - 2;

    QK_IoStream() = default;
    QK_IoStream(const QK_IoStream&) = delete;
    QK_IoStream& operator=(const QK_IoStream&) = delete;
    virtual ~QK_IoStream() = default;

    // What a concrete stream supplies.
    virtual bool IsDiskFile() const { return false; }
    virtual const char* Pathname() const { return ""; }  ///< Of a disk file.
    virtual bool IsOpen() const { return false; }
    virtual void Close() {}
    virtual int FileSize() { return 0; }
    virtual int FilePos() { return 0; }
    virtual void SetFilePos(int position) { Seek(position); }
    virtual bool AtEOF() { return false; }
    virtual int WriteBytes(const void* /*bytes*/, int /*count*/) { return 0; }

    void Mark() { fMark = FilePos(); }  ///< There is one mark.
    void GoToMark() { Seek(fMark); }
    void Rewind() { Seek(0); }

    // Settings, which last across openings.
    void SetVersion(int version) { fVersion = version; }
    int Version() const { return fVersion; }
    void SetUseEscapeChars(bool use) { fUseEscapeChars = use; }
    bool UseEscapeChars() const { return fUseEscapeChars; }
    void SetUndoFile(bool isUndo) { fUndoFile = isUndo; }
    bool IsUndoFile() const { return fUndoFile; }
    void SetTempFile(bool isTemp) { fTempFile = isTemp; }
    bool IsTempFile() const { return fTempFile; }
    /// Floats as `ExactText` rather than `CompactText`: for text that the program reads back as a copy.
    void SetExactFloats(bool exact) { fExactFloats = exact; }
    bool ExactFloats() const { return fExactFloats; }

    /// Lets one object of each type, such as the document being read or written, travel with the stream. The stream
    /// does not own it. `ScopedStreamContext` sets one for a scope.
    template <class T>
    void SetContext(T* object) {
        SetContextSlot(&kContextTag<T>, object);
    }
    template <class T>
    T* Context() const {
        return static_cast<T*>(ContextSlot(&kContextTag<T>));
    }

    // Errors. Only the first message is kept.
    void SetErrorMessage(const char* message);
    const char* ErrorMessage() const { return fErrorMessage; }
    bool HasError() const { return !fErrorMessage.IsEmpty(); }
    void ClearErrorMessage() { fErrorMessage = ""; }
    int CurrentLine();  ///< From 1. It reads the data again from the start, so keep it for errors.
    /// Sets the message "`what` at line N" and returns false: `if (!stream->Read(&x)) return stream->Fail();`
    bool Fail(const char* what = "Read error");
    bool FailUnknownKeyword(std::string_view keyword);  ///< "Unknown keyword: `keyword` at line N".

    // Checks on what a file claims. For depth, see `StreamNesting`.
    /// Whether `count` is not negative and so many items, of at least `minItemBytes` each, fit the rest of the data.
    bool CountFits(long long count, int minItemBytes = 2);
    bool ReadCount(int* count, int minItemBytes = 2);  ///< An integer for which `CountFits` holds.

    // Reading bytes and lines. A line ends at a line feed or a carriage return, which is consumed.
    int ReadBytes(void* bytes, int count);
    bool ReadChar(char* byte);  ///< Skips nothing.
    bool ReadToNextChar(char byte);
    bool SkipLine();
    bool ReadLine(int bufferSize, char* buffer);  ///< The buffer forms take at most `bufferSize - 2` bytes.
    bool ReadStringLine(QK_String* line);
    /// Skips white space and returns the next byte without consuming it; -1 at the end.
    int PeekToken();
    /// Moves past a block in braces, the blocks nested in it and the braces in its quoted texts included, without
    /// reading its values: a block as the writer lays it out, each brace at the start of a line after the same
    /// tabs. False, with the position anywhere, when no such block begins here or the data ends before it does.
    /// `tail` gets up to `kBlockTailBytes` of the last bytes within the block, or fewer where a read of the data
    /// ended just before its closing brace.
    bool SkipBracedBlock(std::string* tail = nullptr);
    static constexpr int kBlockTailBytes = 128;

    // Reading tokens.
    bool ReadInt(int* value);
    bool ReadFloat(float* value);  ///< Always finite.
    bool ReadBool(bool* value);
    bool ReadString(int bufferSize, char* buffer);
    bool ReadQuoteString(int bufferSize, char* buffer);
    bool ReadQuoteString(QK_String* text);
    /// On a disk file, resolves the path against the file's folder, and looks there for a file that is missing.
    bool ReadPath(QK_String* path, bool unused = false);
    /// Skips one quoted string, and returns null.
    QK_SecureAccess* ReadSecurityInfo(bool readOnly = false, const char* streamPath = nullptr);
    bool ReadVector2(QK_Vector2* value);
    bool ReadVector3(QK_Vector3* value);
    bool ReadColor(rgb_color* value);
    bool ReadColor(QK_ColorVector* value);
    bool ReadPoint(QK_Point* value);
    bool ReadRect(QK_Rect* value);

    const char* Read();  ///< A bare word, valid until the next read; null at the end.
    /// As Read, but the word is not copied where it lies whole in memory: `word` views it there, valid until the next
    /// read, and is not terminated. For readers that only compare or look up words. Like Read's, the word that it
    /// gives ends at a null byte.
    bool ReadWord(std::string_view* word);
    /// Passes over the next word where it is `word` (which holds no white space and no null byte) and ends at white
    /// space within the window, and then gives true; otherwise moves nothing and gives false, and the word is still
    /// to be read. For the brackets and keywords that a reader nearly always finds in one place.
    [[gnu::always_inline]] bool SkipWord(std::string_view word) {
        return SkipTextAt(SkipAsciiSpace(fCursor, fWindowEnd), word);
    }
    /// As SkipWord, for text that begins at the cursor, its white space included, such as the rest of a record that
    /// nearly every object holds: a reader that knows what reading `text` gives need not read it value by value.
    [[gnu::always_inline]] bool SkipText(std::string_view text) { return SkipTextAt(fCursor, text); }
    /// As SkipWord for a text of at least 16 bytes that the caller chooses by the white space before it:
    /// `textAfter(bytes)` gives the text expected after that many bytes of white space, or an empty one for none.
    template <class TextAfter>
    [[gnu::always_inline]] bool SkipTextAfterSpace(TextAfter textAfter) {
        const char* at = SkipAsciiSpace(fCursor, fWindowEnd);
        const std::string_view text = textAfter(at - fCursor);
        if (text.size() < kLongText || fWindowEnd - at <= std::ssize(text) || !EqualLongText(at, text) ||
            !IsAsciiSpace(at[text.size()]))
            return false;
        fCursor = at + text.size();
        return true;
    }
    /// As SkipWord for each of `words` in turn and then SkipText for `text`, all or nothing: where one of them is not
    /// there, nothing moves and the result is false. For the head of a block that nearly every object begins with.
    template <class... Words>
    [[gnu::always_inline]] bool SkipWordsAndText(std::string_view text, Words... words) {
        const char* at = fCursor;
        if (!((at = PastTextAt(SkipAsciiSpace(at, fWindowEnd), words)) && ...) || !(at = PastTextAt(at, text)))
            return false;
        fCursor = at;
        return true;
    }
    bool Read(QK_String* word);
    bool Read(int bufferSize, char* buffer) { return ReadString(bufferSize, buffer); }
    bool Read(char* byte) { return ReadChar(byte); }
    bool Read(unsigned char* value);  ///< An integer, clamped.
    bool Read(int* value) { return ReadInt(value); }
    bool Read(float* value) { return ReadFloat(value); }
    bool Read(bool* value) { return ReadBool(value); }
    bool Read(QK_Vector2* value) { return ReadVector2(value); }
    bool Read(QK_Vector3* value) { return ReadVector3(value); }
    bool Read(rgb_color* value) { return ReadColor(value); }
    bool Read(QK_ColorVector* value) { return ReadColor(value); }
    bool Read(QK_Point* value) { return ReadPoint(value); }
    bool Read(QK_Rect* value) { return ReadRect(value); }

    /// Reads into each target in turn, up to the first failure.
    template <class... Values>
    bool ReadAll(Values*... values) {
        return (Read(values) && ...);
    }

    // Layout.
    void Space() { WriteChar(' '); }
    void Tab() { WriteChar('\t'); }
    void Comma() { WriteChar(','); }
    void Newline() { WriteChar('\n'); }
    /// One tab for each level. Nearly every line of a document begins here, a few tabs deep: they go straight into
    /// lent room, in stores of a fixed size, where a fill of the level's bytes would call the library.
    void Indent() {
        if (!fWriteLimit || fWriteLimit - fCursor < fIndentLevel)
            return IndentBeyondRoom();
        constexpr std::uint64_t kEightTabs = 0x0909'0909'0909'0909;
        char* at = const_cast<char*>(fCursor);  // The lender's own bytes.
        int left = fIndentLevel;
        for (; left >= 8; left -= 8, at += 8)
            std::memcpy(at, &kEightTabs, 8);
        if (left & 4) {
            std::memcpy(at, &kEightTabs, 4);
            at += 4;
        }
        if (left & 2) {
            std::memcpy(at, &kEightTabs, 2);
            at += 2;
        }
        if (left & 1)
            *at++ = '\t';
        PassWritten(at);
    }
    void PushIndent() { ++fIndentLevel; }
    void PopIndent();

    // Writing tokens. Nothing is put between them.
    void WriteChar(char byte) { WriteText({&byte, 1}); }
    void WriteInt(int value);
    void WriteFloat(float value);  ///< As `CompactText`, or `ExactText` when asked.
    void WriteBool(bool value) { WriteText(value ? std::string_view("true") : std::string_view("false")); }
    void WriteString(const char* text);
    void WriteLine(const char* text);
    void WriteQuoteString(const char* text);
    /// On a disk file, a path in or below the file's folder is written relative to it.
    void WritePath(const char* path);
    /// Writes an empty quoted string, and returns `access`.
    QK_SecureAccess* WriteSecurityInfo(QK_SecureAccess* access = nullptr, QK_Path* path = nullptr,
                                       bool readOnly = false, const char* streamPath = nullptr);
    void WriteVector2(const QK_Vector2& value);
    void WriteVector3(const QK_Vector3& value);
    void WriteColor(const rgb_color& value);
    void WriteColor(const QK_ColorVector& value);
    void WritePoint(const QK_Point& value);
    void WriteRect(const QK_Rect& value);

    void Write(char byte) { WriteChar(byte); }
    void Write(unsigned char value) { WriteInt(value); }
    void Write(int value) { WriteInt(value); }
    void Write(float value) { WriteFloat(value); }
    void Write(bool value) { WriteBool(value); }
    void Write(const char* text) { WriteString(text); }
    void Write(std::string_view text) { WriteText(text); }
    void Write(const QK_Vector2& value) { WriteVector2(value); }
    void Write(const QK_Vector3& value) { WriteVector3(value); }
    void Write(const rgb_color& value) { WriteColor(value); }
    void Write(const QK_ColorVector& value) { WriteColor(value); }
    void Write(const QK_Point& value) { WritePoint(value); }
    void Write(const QK_Rect& value) { WriteRect(value); }

    /// Writes the values with one space between neighbours.
    template <class First, class... Rest>
    void WriteSpaced(const First& first, const Rest&... rest) {
        Write(first);
        ((Space(), Write(rest)), ...);
    }

    /// Writes a whole line: the indentation, the values with spaces between, and a line feed.
    template <class... Values>
    void WriteIndentedLine(const Values&... values) {
        Indent();
        WriteSpaced(values...);
        Newline();
    }

    /// Writes the text as it is, as WriteString does, without looking for its end.
    void WriteVerbatim(std::string_view text) { WriteText(text); }
    /// Runs `write`, which writes at most `most` bytes, and gives the text that it wrote where the stream lent room
    /// for all of them, valid until the next write; otherwise an empty view. For a writer that keeps a text that it
    /// writes again and again.
    template <class Write>
    std::string_view WriteViewed(std::ptrdiff_t most, Write write) {
        const char* const start = fWriteLimit && fWriteLimit - fCursor >= most ? fCursor : nullptr;
        write();
        return start ? std::string_view(start, static_cast<size_t>(fCursor - start)) : std::string_view();
    }

    // JSON that will stand inside a single-quoted JavaScript string, and is therefore escaped twice.
    void WriteJSQuoteString(const char* text);
    void JSONWriteKey(const char* key);
    void JSONNewline() { WriteString(",\n"); }
    void JSONContinue() { WriteString(",\\\n"); }  ///< A comma, and a line break that the script string swallows.

    /// Writes a member, and `JSONContinue` when `more` follow.
    template <class Value>
    void JSONWrite(const char* key, const Value& value, bool more) {
        JSONWriteKey(key);
        JSONWriteValue(value);
        if (more)
            JSONContinue();
    }

    void JSONWriteValue(char byte) { Write(byte); }
    void JSONWriteValue(unsigned char value) { Write(value); }
    void JSONWriteValue(int value) { Write(value); }
    void JSONWriteValue(float value);
    void JSONWriteValue(bool value) { Write(value); }
    void JSONWriteValue(const char* text) { WriteJSQuoteString(text); }
    void JSONWriteValue(const QK_Vector2& value);
    void JSONWriteValue(const QK_Vector3& value);
    void JSONWriteValue(const rgb_color& value);  ///< Without alpha.
    void JSONWriteValue(const QK_ColorVector& value);
    void JSONWriteValue(const QK_Point& value);
    void JSONWriteValue(const QK_Rect& value);

protected:
    /// Called when the window is used up. Points it at the next bytes, or returns false at the end of the data.
    virtual bool Refill() { return false; }
    /// Moves to a position from 0 to the size, both included.
    virtual void Seek(int /*position*/) {}
    /// Whether that many bytes or more follow the position.
    virtual bool HasBytesLeft(long long bytes);
    /// Moves the cursor to `end`, past bytes just copied into lent room, and the end of the window with it when they
    /// reach beyond it.
    void PassWritten(const char* end) {
        fCursor = end;
        if (fCursor > fWindowEnd) {
            fWindowEnd = fCursor;
            *const_cast<char*>(fWindowEnd) = '\0';  // The byte that the lender keeps beyond its limit, at most.
        }
    }

    // The window: bytes that are in memory and not yet read. Reading from it costs no virtual call.
    const char* fCursor = nullptr;
    const char* fWindowEnd = nullptr;
    /// A stream that writes into a buffer of its own lends the room from the cursor up to here. Writing into it copies
    /// the bytes at the cursor and moves the cursor past them, and the end of the window with it when they reach
    /// beyond; it costs no virtual call either. The lender keeps one byte of its own beyond the limit, where a NUL
    /// is written after the data whenever the data grows. Null for streams that lend no room.
    const char* fWriteLimit = nullptr;

    bool fReadMode = false;
    int fIndentLevel = 0;
    int fMark = 0;

private:
    friend class StreamNesting;

    template <class T>
    static inline char kContextTag = 0;  // Only its address matters.

    void SetContextSlot(const void* tag, const void* object);
    void* ContextSlot(const void* tag) const;

    /// Moves the cursor past `text` where the window holds it at `at`, followed by white space.
    [[gnu::always_inline]] bool SkipTextAt(const char* at, std::string_view text) {
        const char* past = PastTextAt(at, text);
        if (!past)
            return false;
        fCursor = past;
        return true;
    }
    /// The end of `text` where the window holds it at `at`, followed by white space; otherwise null.
    [[gnu::always_inline]] const char* PastTextAt(const char* at, std::string_view text) const {
        if (fWindowEnd - at <= std::ssize(text))
            return nullptr;
        // Eight bytes at a time, and then the rest one by one: a literal unrolls both into a few comparisons.
        size_t index = 0;
        for (; text.size() - index >= sizeof(std::uint64_t); index += sizeof(std::uint64_t)) {
            std::uint64_t here;
            std::uint64_t wanted;
            std::memcpy(&here, at + index, sizeof here);
            std::memcpy(&wanted, text.data() + index, sizeof wanted);
            if (here != wanted)
                return nullptr;
        }
        for (; index < text.size(); ++index) {
            if (at[index] != text[index])
                return nullptr;
        }
        return IsAsciiSpace(at[text.size()]) ? at + text.size() : nullptr;
    }
    static constexpr size_t kLongText = 16;
    /// Whether the bytes at `at` are `text`, which has at least kLongText bytes: sixteen at a time, the last sixteen
    /// overlapping those before them. Up to three blocks are compared together, without a branch between them.
    [[gnu::always_inline]] static bool EqualLongText(const char* at, std::string_view text) {
#ifdef __SSE2__
        const auto equalBytes = [&](size_t index) {
            return _mm_cmpeq_epi8(_mm_loadu_si128(reinterpret_cast<const __m128i*>(at + index)),
                                  _mm_loadu_si128(reinterpret_cast<const __m128i*>(text.data() + index)));
        };
        const size_t last = text.size() - kLongText;
        size_t index = 0;
        for (; last - index > 2 * kLongText; index += kLongText) {
            if (_mm_movemask_epi8(equalBytes(index)) != 0xFFFF)
                return false;
        }
        const __m128i equal = _mm_and_si128(
            _mm_and_si128(equalBytes(index), equalBytes(std::min(index + kLongText, last))), equalBytes(last));
        return _mm_movemask_epi8(equal) == 0xFFFF;
#else
        return std::memcmp(at, text.data(), text.size()) == 0;
#endif
    }
    int PeekByte() {
        return fCursor != fWindowEnd || Refill() ? static_cast<unsigned char>(*fCursor) : -1;
    }
    template <class Accept>
    bool TakeWhile(Accept accept, int maxLength);
    /// The general form of a number, which may straddle two windows. Nearly every number of a document is read by a
    /// plain form before it comes to this.
    template <class Number>
    bool ReadNumber(Number* value);
    bool TakeWord(int maxLength);
    /// As TakeWord, but a word that ends within the window is viewed there, not collected.
    bool TakeWordView(int maxLength, std::string_view* word);
    bool TakeLine(int maxLength);
    bool TakeQuoted(int maxLength);
    void IndentBeyondRoom();
    void WriteText(std::string_view text) {
        if (fWriteLimit && text.size() <= static_cast<size_t>(fWriteLimit - fCursor)) {
            PassWritten(std::copy(text.begin(), text.end(), const_cast<char*>(fCursor)));  // The lender's own bytes.
        } else {
            WriteBytes(text.data(), static_cast<int>(text.size()));
        }
    }

    bool fUndoFile = false;
    bool fTempFile = false;
    bool fExactFloats = false;
    bool fUseEscapeChars = true;
    int fVersion = 1;
    int fNestingDepth = 0;
    std::string fToken;  ///< What the last `Take...` collected.
    QK_String fErrorMessage;
    std::vector<std::pair<const void*, const void*>> fContexts;
};
