// Reading bytes, lines and single tokens.

#include <algorithm>
#include <bit>
#include <cstdint>
#include <cstring>
#include <iterator>
#include <string_view>
#include <type_traits>

#include "base/io/qk_io_stream.h"
#include "base/text/ascii.h"
#include "base/text/decimal_digits.h"
#include "base/text/number_text.h"

namespace {

constexpr int kEndOfData = -1;
constexpr int kBufferReserve = 2;  // What a caller's buffer must have beyond the longest text.

constexpr auto kIsWordByte = [](char byte) { return !IsAsciiSpace(byte); };
constexpr auto kIsLineByte = [](char byte) { return byte != '\n' && byte != '\r'; };

// The plain forms of the two kinds of number, which spare the general form nearly every number of a document. Each
// reads from `at`, past the white space before the number, to `end`, the rest of the window, and gives the end of the
// number, or null having read nothing.

/// One digit after a single byte of white space and followed by another, the commonest number of a document, which
/// both forms below read too, at twice the cost.
[[gnu::always_inline]] inline const char* ReadSpacedDigit(const char* at, const char* end, int* digit) {
    if (end - at < 3 || !IsAsciiSpace(at[0]) || !IsAsciiDigit(at[1]) || !IsAsciiSpace(at[2]))
        return nullptr;
    *digit = at[1] - '0';
    return at + 2;
}

/// A digit, a point and a digit between two single bytes of white space, as every key's interpolation has twice, which
/// ReadPlainDecimal reads the same way, at three times the cost: the tenths.
[[gnu::always_inline]] inline const char* ReadSpacedTenths(const char* at, const char* end, int* tenths) {
    if (end - at < 5 || !IsAsciiSpace(at[0]) || !IsAsciiDigit(at[1]) || at[2] != '.' || !IsAsciiDigit(at[3]) ||
        !IsAsciiSpace(at[4]))
        return nullptr;
    *tenths = (at[1] - '0') * 10 + (at[3] - '0');
    return at + 4;
}

/// Where a value begins that follows a single byte of white space, as the values of a line do; otherwise null.
[[gnu::always_inline]] inline const char* AfterOneSpace(const char* at, const char* end) {
    return end - at >= 2 && IsAsciiSpace(at[0]) && !IsAsciiSpace(at[1]) ? at + 1 : nullptr;
}

/// A whole number of a few digits followed by white space.
[[gnu::always_inline]] inline const char* ReadPlainInt(const char* at, const char* end, int* value) {
    constexpr int kSafeDigits = 9;  // Too few to overflow.
    if (at == end)
        return nullptr;
    const bool negative = *at == '-';
    at += negative;
    const char* const digits = at;
    const char* const limit = digits + std::min<ptrdiff_t>(kSafeDigits, end - digits);
    int number = 0;
    for (; at != limit && IsAsciiDigit(*at); ++at)
        number = number * 10 + (*at - '0');
    if (at == digits || at == end || !IsAsciiSpace(*at))
        return nullptr;
    *value = negative ? -number : number;
    return at;
}

/// A number of the writer's form, a few digits and perhaps a point, followed by white space.
[[gnu::always_inline]] inline const char* ReadPlainDecimal(const char* at, const char* end, float* value) {
    // Digits that make at most 2^24 and at most ten decimals are each exact in a float, and so is the power of ten
    // that divides them: one division, which rounds correctly, gives what a full parse gives.
    constexpr uint64_t kExactMantissa = uint64_t{1} << 24;
    constexpr int kMaxDigits = 18;  // Too few to overflow 64 bits.
    static constexpr float kPowersOfTen[] = {1e0f, 1e1f, 1e2f, 1e3f, 1e4f, 1e5f, 1e6f, 1e7f, 1e8f, 1e9f, 1e10f};
    constexpr int kMaxDecimals = std::size(kPowersOfTen) - 1;

    if (at == end)
        return nullptr;
    const bool negative = *at == '-';
    at += negative;
    uint64_t mantissa = 0;
    int digits = 0;
    int decimals = 0;
    // The whole part, nearly always a digit or two, a byte at a time; the decimals, most often six, eight at a time.
    for (; at != end && IsAsciiDigit(*at) && digits < kMaxDigits; ++at, ++digits)
        mantissa = mantissa * 10 + (*at - '0');
    if (digits == 0)
        return nullptr;
    if (at != end && *at == '.') {
        const char* const start = ++at;
        at = TakeDecimalDigits(at, end, kMaxDigits - digits, &mantissa);
        decimals = static_cast<int>(at - start);
    }
    if (at == end || !IsAsciiSpace(*at) || mantissa > kExactMantissa || decimals > kMaxDecimals)
        return nullptr;
    const float number = static_cast<float>(static_cast<uint32_t>(mantissa)) / kPowersOfTen[decimals];
    *value = negative ? -number : number;
    return at;
}

const char* ReadPlain(const char* at, const char* end, int* value) {
    return ReadPlainInt(at, end, value);
}
const char* ReadPlain(const char* at, const char* end, float* value) {
    return ReadPlainDecimal(at, end, value);
}

/// What ReadInt and ReadFloat try first, inline: the commonest forms, a value after a single byte of white space, as
/// the values of a line are. Gives the end of the number, or null having read nothing.
template <class Number>
[[gnu::always_inline]] inline const char* ReadInline(const char* at, const char* end, Number* value) {
    int small = 0;
    if (const char* next = ReadSpacedDigit(at, end, &small)) {
        *value = static_cast<Number>(small);
        return next;
    }
    if constexpr (std::is_same_v<Number, int>) {
        at = AfterOneSpace(at, end);
        return at ? ReadPlainInt(at, end, value) : nullptr;
    } else {
        if (const char* next = ReadSpacedTenths(at, end, &small)) {
            *value = static_cast<float>(small) / 10.0f;  // As ReadPlainDecimal divides.
            return next;
        }
        at = AfterOneSpace(at, end);
        return at ? ReadPlainDecimal(at, end, value) : nullptr;
    }
}

/// The first byte from `at` on that is white space or null, or `end`: where a word ends. As FindAsciiSpace, eight
/// bytes at a time past the first two.
[[gnu::always_inline]] inline const char* FindWordEnd(const char* at, const char* end) {
    constexpr std::ptrdiff_t kWord = sizeof(std::uint64_t);
    constexpr std::uint64_t kLow7 = 0x7F7F7F7F7F7F7F7F;
    constexpr auto endsWord = [](char byte) { return IsAsciiSpace(byte) || byte == '\0'; };
    if (end - at >= 2 && endsWord(at[1]))
        return endsWord(at[0]) ? at : at + 1;
#ifdef __SSE2__
    // Sixteen bytes at a time, as FindAsciiSpace takes them, with the nulls beside the white space.
    constexpr std::ptrdiff_t kBlock = sizeof(__m128i);
    for (; end - at >= kBlock; at += kBlock) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i ends = _mm_or_si128(ascii_detail::SpaceBlock(bytes), _mm_cmpeq_epi8(bytes, _mm_setzero_si128()));
        if (const auto found = static_cast<unsigned>(_mm_movemask_epi8(ends)))
            return at + std::countr_zero(found);
    }
#endif
    for (; end - at >= kWord; at += kWord) {
        std::uint64_t bytes;
        std::memcpy(&bytes, at, kWord);
        const std::uint64_t nulls = ~(((bytes & kLow7) + kLow7) | bytes | kLow7);  // Exact, as SpaceBytes is.
        if (const std::uint64_t found = ascii_detail::SpaceBytes(bytes) | nulls) {
            const int bit =
                std::endian::native == std::endian::little ? std::countr_zero(found) : std::countl_zero(found);
            return at + bit / 8;
        }
    }
    return std::find_if(at, end, endsWord);
}

/// Views the word from `cursor` on, past white space, and moves the cursor past it, where the word ends within the
/// window at white space, has no null byte and is no longer than `maxLength`; otherwise does nothing and gives false.
[[gnu::always_inline]] inline bool ViewWordInWindow(const char*& cursor, const char* end, int maxLength,
                                                    std::string_view* word) {
    const char* const start = SkipAsciiSpace(cursor, end);
    const char* const wordEnd = FindWordEnd(start, end);
    if (wordEnd == end || wordEnd == start || !IsAsciiSpace(*wordEnd) || wordEnd - start > maxLength)
        return false;
    *word = {start, wordEnd};
    cursor = wordEnd;
    return true;
}

/// A boolean's word as the writer spells it, "false", "true", "0" or "1", at `at` and followed by white space within
/// the window, which every reading of the word takes alike; gives the word's end, or null having read nothing.
[[gnu::always_inline]] inline const char* ReadPlainBool(const char* at, const char* end, bool* value) {
    const auto spelled = [&](std::string_view word) {
        return end - at > std::ssize(word) && std::memcmp(at, word.data(), word.size()) == 0 &&
               IsAsciiSpace(at[word.size()]);
    };
    if (spelled("false") || spelled("0")) {
        *value = false;
        return at + (*at == '0' ? 1 : 5);
    }
    if (spelled("true") || spelled("1")) {
        *value = true;
        return at + (*at == '1' ? 1 : 4);
    }
    return nullptr;
}

/// Copies as much of `text` as fits, terminated.
void CopyToBuffer(std::string_view text, int bufferSize, char* buffer) {
    if (bufferSize > 0)
        buffer[text.copy(buffer, bufferSize - 1)] = '\0';
}

}  // namespace

/// Appends the bytes that `accept` takes to the token. False when the token would grow beyond `maxLength`.
template <class Accept>
bool QK_IoStream::TakeWhile(Accept accept, int maxLength) {
    while (PeekByte() != kEndOfData) {
        const char* end = std::find_if_not(fCursor, fWindowEnd, accept);
        const ptrdiff_t room = std::max<ptrdiff_t>(maxLength - std::ssize(fToken), 0);
        const ptrdiff_t length = end - fCursor;
        fToken.append(fCursor, std::min(length, room));
        fCursor += std::min(length, room);
        if (length > room)
            return false;
        if (end != fWindowEnd)
            break;
    }
    return std::ssize(fToken) <= maxLength;
}

bool QK_IoStream::TakeWord(int maxLength) {
    fToken.clear();
    return PeekToken() != kEndOfData && TakeWhile(kIsWordByte, maxLength);
}

bool QK_IoStream::TakeWordView(int maxLength, std::string_view* word) {
    fCursor = SkipAsciiSpace(fCursor, fWindowEnd);  // What PeekToken does, but for a window of white space.
    if (fCursor != fWindowEnd || PeekToken() != kEndOfData) {
        const char* end = FindAsciiSpace(fCursor, fWindowEnd);
        if (end != fWindowEnd && end - fCursor <= maxLength) {
            *word = {fCursor, end};
            fCursor = end;
            return true;
        }
    }
    const bool taken = TakeWord(maxLength);
    *word = fToken;
    return taken;
}

bool QK_IoStream::TakeLine(int maxLength) {
    fToken.clear();
    if (PeekByte() == kEndOfData || !TakeWhile(kIsLineByte, maxLength))
        return false;
    SkipLine();
    return true;
}

bool QK_IoStream::TakeQuoted(int maxLength) {
    fToken.clear();
    char byte = 0;
    if (PeekToken() == kEndOfData || !ReadChar(&byte) || byte != '"')
        return false;

    const auto isPlain = [this](char c) { return c != '"' && (c != '\\' || !fUseEscapeChars); };
    while (TakeWhile(isPlain, maxLength) && ReadChar(&byte)) {
        if (byte == '"')
            return true;
        const int escaped = PeekByte();
        if (escaped == '"' || escaped == '\\')
            ReadChar(&byte);
        fToken += byte;
    }
    return false;
}

template <class Number>
__attribute__((noinline)) bool QK_IoStream::ReadNumber(Number* value) {
    // The window may end in white space before the number.
    fCursor = SkipAsciiSpace(fCursor, fWindowEnd);  // What PeekToken does, but for a window of white space.
    if (fCursor == fWindowEnd && PeekToken() == kEndOfData)
        return false;
    if (const char* next = ReadPlain(fCursor, fWindowEnd, value)) {
        fCursor = next;
        return true;
    }

    // Nearly every other number is followed by white space within the window too, and is parsed where it lies.
    Number number = 0;
    NumberScanner inPlace({fCursor, fWindowEnd});
    if (inPlace.Read(&number) && !inPlace.Rest().empty() && IsAsciiSpace(inPlace.Rest().front())) {
        fCursor = inPlace.Rest().data();
        *value = number;
        return true;
    }

    // Otherwise collect what could belong to a number, and hand back what does not.
    const int start = FilePos();
    fToken.clear();
    const auto isNumberByte = [](char c) {
        return IsAsciiDigit(c) || std::string_view("+-.eE").find(c) != std::string_view::npos;
    };
    const bool complete = TakeWhile(isNumberByte, kMaxTokenLength);
    NumberScanner collected(fToken);
    const bool found = complete && collected.Read(value);
    if (!collected.Rest().empty())
        Seek(start + static_cast<int>(fToken.size() - collected.Rest().size()));
    return found;
}

int QK_IoStream::PeekToken() {
    while (PeekByte() != kEndOfData) {
        fCursor = SkipAsciiSpace(fCursor, fWindowEnd);
        if (fCursor != fWindowEnd)
            return static_cast<unsigned char>(*fCursor);
    }
    return kEndOfData;
}

int QK_IoStream::ReadBytes(void* bytes, int count) {
    int done = 0;
    while (done < count && PeekByte() != kEndOfData) {
        const int length = static_cast<int>(std::min<ptrdiff_t>(count - done, fWindowEnd - fCursor));
        std::memcpy(static_cast<char*>(bytes) + done, fCursor, length);
        fCursor += length;
        done += length;
    }
    return done;
}

bool QK_IoStream::ReadChar(char* byte) {
    if (PeekByte() == kEndOfData)
        return false;
    *byte = *fCursor++;
    return true;
}

bool QK_IoStream::ReadToNextChar(char wanted) {
    for (char byte = 0; ReadChar(&byte);) {
        if (byte == wanted)
            return true;
    }
    return false;
}

namespace {

/// Where the first of `{`, `}` and `"` lies from `at`, or `end` when none does.
const char* FindBraceOrQuote(const char* at, const char* end) {
#ifdef __SSE2__
    // A block of art is nearly all digits, points and white space: sixteen bytes at a time pass over it.
    const __m128i open = _mm_set1_epi8('{');
    const __m128i close = _mm_set1_epi8('}');
    const __m128i quote = _mm_set1_epi8('"');
    for (; end - at >= 16; at += 16) {
        const __m128i bytes = _mm_loadu_si128(reinterpret_cast<const __m128i*>(at));
        const __m128i found = _mm_or_si128(_mm_or_si128(_mm_cmpeq_epi8(bytes, open), _mm_cmpeq_epi8(bytes, close)),
                                           _mm_cmpeq_epi8(bytes, quote));
        if (const int mask = _mm_movemask_epi8(found))
            return at + __builtin_ctz(static_cast<unsigned>(mask));
    }
#endif
    for (; at != end; ++at) {
        if (*at == '{' || *at == '}' || *at == '"')
            return at;
    }
    return end;
}

}  // namespace

bool QK_IoStream::SkipBracedBlock(std::string* tail) {
    // The opening brace begins a line, after tabs alone.
    int tabs = -1;
    for (int byte = PeekByte(); byte != kEndOfData && IsAsciiSpace(static_cast<char>(byte)); byte = PeekByte()) {
        tabs = byte == '\n' || byte == '\r' ? 0 : byte == '\t' && tabs >= 0 ? tabs + 1 : -1;
        ++fCursor;
    }
    if (tabs < 0 || PeekByte() != '{')
        return false;
    int depth = 0;
    bool quoted = false;
    bool escaping = false;  ///< Just after a backslash in a quoted text, which makes a quote or a backslash plain.
    while (fCursor != fWindowEnd || Refill()) {
        const char* const begin = fCursor;
        const char* at = begin;
        while (at != fWindowEnd) {
            if (!quoted) {
                at = FindBraceOrQuote(at, fWindowEnd);
                if (at == fWindowEnd)
                    break;
                const char byte = *at++;
                if (byte == '"') {
                    quoted = true;
                } else if (byte == '{') {
                    ++depth;
                } else if (--depth == 0) {
                    // The closing brace begins a line indented alike, as the writer puts it; a block that ends
                    // otherwise is damaged, or reads in another way than the writer's, and is not skipped.
                    const char* const brace = at - 1;
                    fCursor = at;
                    if (tail)
                        tail->assign(brace - std::min<ptrdiff_t>(brace - begin, kBlockTailBytes), brace);
                    return brace - begin > tabs && (brace[-tabs - 1] == '\n' || brace[-tabs - 1] == '\r') &&
                           std::all_of(brace - tabs, brace, [](char each) { return each == '\t'; });
                }
                continue;
            }
            // As TakeQuoted reads a quoted text.
            const char byte = *at++;
            if (escaping)
                escaping = false;
            else if (byte == '"')
                quoted = false;
            else if (byte == '\\' && fUseEscapeChars)
                escaping = true;
        }
        fCursor = at;
    }
    return false;
}

bool QK_IoStream::SkipLine() {
    for (char byte = 0; ReadChar(&byte);) {
        if (!kIsLineByte(byte))
            return true;
    }
    return false;
}

bool QK_IoStream::ReadLine(int bufferSize, char* buffer) {
    if (!TakeLine(bufferSize - kBufferReserve))
        return false;
    CopyToBuffer(fToken, bufferSize, buffer);
    return true;
}

bool QK_IoStream::ReadStringLine(QK_String* line) {
    if (!TakeLine(kMaxTokenLength))
        return false;
    line->Set(fToken.c_str());
    return true;
}

// Each tries the commonest forms inline, and leaves everything else to a call of its own, so that the first tries need
// no room on the stack.

bool QK_IoStream::ReadInt(int* value) {
    const char* const next = ReadInline(fCursor, fWindowEnd, value);
    return next ? (fCursor = next, true) : ReadNumber(value);
}

bool QK_IoStream::ReadFloat(float* value) {
    const char* const next = ReadInline(fCursor, fWindowEnd, value);
    return next ? (fCursor = next, true) : ReadNumber(value);
}

bool QK_IoStream::ReadBool(bool* value) {
    if (const char* next = ReadPlainBool(SkipAsciiSpace(fCursor, fWindowEnd), fWindowEnd, value)) {
        fCursor = next;
        return true;
    }
    std::string_view token;
    if (!ViewWordInWindow(fCursor, fWindowEnd, kMaxTokenLength, &token) && !TakeWordView(kMaxTokenLength, &token))
        return false;
    // A file must spell the word exactly; text in memory need only begin with it.
    const auto says = [&](std::string_view word) { return IsDiskFile() ? token == word : token.starts_with(word); };
    const bool isTrue = says("true") || says("1");
    if (!isTrue && !says("false") && !says("0"))
        return false;
    *value = isTrue;
    return true;
}

bool QK_IoStream::ReadString(int bufferSize, char* buffer) {
    if (!TakeWord(bufferSize - 1))
        return false;
    CopyToBuffer(fToken, bufferSize, buffer);
    return true;
}

bool QK_IoStream::ReadQuoteString(int bufferSize, char* buffer) {
    const bool complete = TakeQuoted(bufferSize - kBufferReserve);
    if (complete || !fToken.empty())
        CopyToBuffer(fToken, bufferSize, buffer);
    return complete;
}

bool QK_IoStream::ReadQuoteString(QK_String* text) {
    // Nearly every text, such as the empty name of each point and shape, ends within the window and holds neither an
    // escape nor a null byte: it is taken where it lies, as TakeQuoted would collect it. Anything else is collected.
    const char* const open = SkipAsciiSpace(fCursor, fWindowEnd);
    if (fWindowEnd - open >= 2 && *open == '"') {
        const char* const begin = open + 1;
        if (*begin == '"') {
            if (!text->IsEmpty())
                text->Set("");
            fCursor = begin + 1;
            return true;
        }
        const auto length = static_cast<size_t>(fWindowEnd - begin);
        const auto* const close = static_cast<const char*>(std::memchr(begin, '"', length));
        const auto holds = [&](char byte) { return std::memchr(begin, byte, close - begin) != nullptr; };
        if (close && close - begin <= kMaxQuoteLength && !holds('\0') && !(fUseEscapeChars && holds('\\'))) {
            text->Set(begin, static_cast<int>(close - begin));
            fCursor = close + 1;
            return true;
        }
    }
    if (!TakeQuoted(kMaxQuoteLength))
        return false;
    text->Set(fToken.c_str());
    return true;
}

const char* QK_IoStream::Read() {
    // A file's overlong word comes in pieces, so that a reader can still skip it.
    const bool taken = TakeWord(kMaxTokenLength) || (IsDiskFile() && !fToken.empty());
    return taken ? fToken.c_str() : nullptr;
}

bool QK_IoStream::ReadWord(std::string_view* word) {
    // Most words are short, come after a space or a line's indentation, and end within the window, where they are
    // looked at in one pass.
    if (ViewWordInWindow(fCursor, fWindowEnd, kMaxTokenLength, word))
        return true;
    // As Read: a file's overlong word comes in pieces, and a word ends at a null byte.
    const bool taken = TakeWordView(kMaxTokenLength, word) || (IsDiskFile() && !word->empty());
    *word = word->substr(0, std::find(word->begin(), word->end(), '\0') - word->begin());
    return taken;
}

bool QK_IoStream::Read(QK_String* word) {
    const char* token = Read();
    if (token)
        word->Set(token);
    return token != nullptr;
}

bool QK_IoStream::Read(unsigned char* value) {
    int number = 0;
    if (!ReadInt(&number))
        return false;
    *value = static_cast<unsigned char>(std::clamp(number, 0, 255));
    return true;
}
