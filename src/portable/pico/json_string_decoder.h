#pragma once

#include <functional>
#include <string_view>

/// Decodes the inside of a JSON string into fragments of UTF-8. The string may be split anywhere, even in an escape.
class JsonStringDecoder {
public:
    enum class Outcome { Closed, NeedsMore, BadEscape };
    using Sink = std::function<void(std::string_view fragment)>;

    /// Consumes `text` up to and including the closing quote. Runs of plain bytes reach the sink uncopied.
    Outcome Read(std::string_view& text, const Sink& sink);

private:
    enum class Place { Plain, AfterBackslash, InCode };

    bool ReadEscapeLetter(char letter, const Sink& sink);
    bool ReadCodeDigit(char digit, const Sink& sink);
    void DeliverCode(wchar_t code, const Sink& sink);
    void GiveUpSurrogate(const Sink& sink);

    Place fPlace = Place::Plain;
    wchar_t fCode = 0;
    int fCodeDigits = 0;
    wchar_t fHighSurrogate = 0;  ///< Held until it is known whether its other half follows.
};
