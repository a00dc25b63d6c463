#pragma once

#include <optional>
#include <string>
#include <string_view>
#include <vector>

#include "portable/pico/json_string_decoder.h"
#include "portable/pico/pico_json.h"

/// Where a `JsonMachine` reports what it reads.
struct JsonCallbacks {
    void* user = nullptr;
    pico_json_document_callback startDocument = nullptr;
    pico_json_document_callback endDocument = nullptr;
    pico_json_name_callback startElement = nullptr;
    pico_json_data_callback data = nullptr;
    pico_json_name_callback endElement = nullptr;
    pico_json_name_callback startArray = nullptr;
    pico_json_name_callback endArray = nullptr;
};

/// The state machine behind `pico_json`. Its nesting lives on the heap, so no depth overflows the stack.
class JsonMachine {
public:
    void SetCallbacks(const JsonCallbacks& callbacks) { fCallbacks = callbacks; }
    void Reset();

    /// Consumes `text` to its end or to the first fault.
    pico_json_code Read(std::string_view& text);

    /// Whether the reading stopped inside a word such as true or null.
    bool IsInLiteral() const { return fToken == Token::Literal; }

private:
    /// What an open object or array expects next.
    enum class Expect { MemberOrEnd, Colon, MemberValue, AfterMember, Element, AfterElement, AfterObjectElement };

    /// The scalar being read, which may go on in the next chunk.
    enum class Token { None, Key, String, Number, Literal };

    /// One open object or array.
    struct Level {
        Expect expect;
        std::optional<std::string> key;  ///< Of the member being read.
    };

    pico_json_code ReadToken(std::string_view& text);
    pico_json_code ReadKey(std::string_view& text);
    pico_json_code ReadString(std::string_view& text);
    pico_json_code ReadNumber(std::string_view& text);
    pico_json_code ReadLiteral(std::string_view& text);

    pico_json_code ReadPunctuation(char c);
    pico_json_code AtMemberOrEnd(char c);
    pico_json_code AtMemberValue(char c);
    pico_json_code AfterMember(char c);
    pico_json_code AtElement(char c);
    pico_json_code AfterElement(char c);
    pico_json_code AfterObjectElement(char c);

    bool BeginScalar(char c);
    bool OpenContainer(char c);
    void EndElement();
    void CloseObject();
    void CloseObjectWithoutMember();
    void CloseArray();
    void Data(std::string_view text) const;

    JsonCallbacks fCallbacks;
    std::vector<Level> fLevels;
    Token fToken = Token::None;
    JsonStringDecoder fString;
    std::string fLiteral;
};
