#pragma once

#include <functional>
#include <string>
#include <string_view>

/// Decodes the inside of a JSON string into fragments of UTF-8. The string may be split anywhere, even in an escape
/// or a character. What is not UTF-8 becomes U+FFFD, one for each longest run of bytes that began a character; an
/// escaped U+0000 is a zero byte of the fragment.
class JsonStringDecoder {
public:
    enum class Outcome { Closed, NeedsMore, BadEscape };
    using Sink = std::function<void(std::string_view fragment)>;

    /// Consumes `text` up to and including the closing quote. Runs of whole characters reach the sink uncopied.
    Outcome Read(std::string_view& text, const Sink& sink);

private:
    enum class Place { Plain, AfterBackslash, InCode };

    bool ReadEscapeLetter(char letter, const Sink& sink);
    bool ReadCodeDigit(char digit, const Sink& sink);
    void DeliverCode(wchar_t code, const Sink& sink);
    void GiveUpSurrogate(const Sink& sink);
    /// Delivers a run of unescaped bytes, holding back a character that the run ends in the middle of.
    void DeliverPlain(std::string_view run, const Sink& sink);
    /// A character that stops short becomes U+FFFD.
    void GiveUpSequence(const Sink& sink);

    Place fPlace = Place::Plain;
    wchar_t fCode = 0;
    int fCodeDigits = 0;
    wchar_t fHighSurrogate = 0;               ///< Held until it is known whether its other half follows.
    int fNeeded = 0;                          ///< Continuation bytes that the character begun last still needs.
    unsigned char fLow = 0x80, fHigh = 0xBF;  ///< The range of its next byte: narrower after some leading bytes.
    std::string fPartial;                     ///< The bytes of that character that came in earlier runs.
};
