/*
 * Turns JSON text into start, data and end callbacks while it reads. In Read, an open token takes
 * the characters first; otherwise a character that is not blank goes to ReadPunctuation, which
 * acts on what the innermost level expects. Each open object or array has a level, which also
 * holds the key of the member being read. Levels, token, string decoder and literal last from call
 * to call, so a text may arrive in pieces; Reset drops them but keeps the callbacks.
 */
#include "portable/pico/json_machine.h"

#include <utility>

namespace {

constexpr std::string_view kWhitespace = " \t\n\r";
constexpr std::string_view kNumberStarts = "-0123456789";
constexpr std::string_view kNumberCharacters = "0123456789.-+eE";
constexpr std::string_view kLiteralStarts = "fnt";
constexpr std::string_view kLiteralLetters = "nulltruefalse";
// The length of "false". ReadLiteral stops collecting here even if another letter follows.
constexpr std::size_t kLongestLiteral = 5;

bool IsOneOf(char c, std::string_view set) {
    return set.find(c) != std::string_view::npos;
}

}  // namespace

void JsonMachine::Reset() {
    fLevels.clear();
    fToken = Token::None;
    fString = {};
    fLiteral.clear();
}

// Removes from `text` what it has dealt with. A fault in punctuation returns before its character
// is removed, so the rest begins with it. At the end of the text, open levels decide the answer:
// `{"a":1` needs more, `{"a":1} {}` does not.
pico_json_code JsonMachine::Read(std::string_view& text) {
    while (!text.empty()) {
        if (fToken != Token::None) {
            if (const pico_json_code fault = ReadToken(text))
                return fault;
            continue;
        }
        if (!IsOneOf(text[0], kWhitespace)) {
            if (const pico_json_code fault = ReadPunctuation(text[0]))
                return fault;
        }
        // The first character of a number or literal is part of it, and is read again.
        if (fToken != Token::Number && fToken != Token::Literal)
            text.remove_prefix(1);
    }
    return fLevels.empty() ? pico_json_no_error : pico_json_needs_more_text;
}

pico_json_code JsonMachine::ReadToken(std::string_view& text) {
    switch (fToken) {
        case Token::Key: return ReadKey(text);
        case Token::String: return ReadString(text);
        case Token::Number: return ReadNumber(text);
        case Token::Literal: return ReadLiteral(text);
        case Token::None: break;
    }
    return pico_json_bad_state;
}

// The level must already hold a key, which AtMemberOrEnd makes empty. A key collects there across
// calls and is announced once, when its closing quote is read, whereas values go out in fragments.
pico_json_code JsonMachine::ReadKey(std::string_view& text) {
    std::string& key = *fLevels.back().key;
    // A key reaches the handlers as a C string, which a zero byte would cut short: "id\u0000x" would be "id".
    const auto outcome = fString.Read(text, [&key](std::string_view fragment) {
        for (const char c : fragment)
            key += c ? std::string_view(&c, 1) : std::string_view("\xEF\xBF\xBD");
    });
    if (outcome == JsonStringDecoder::Outcome::Closed) {
        fToken = Token::None;
        fCallbacks.startElement(fCallbacks.user, key.c_str());
    }
    return outcome == JsonStringDecoder::Outcome::BadEscape ? pico_json_bad_key_escape : pico_json_no_error;
}

pico_json_code JsonMachine::ReadString(std::string_view& text) {
    const auto outcome = fString.Read(text, [this](std::string_view fragment) { Data(fragment); });
    if (outcome == JsonStringDecoder::Outcome::Closed)
        fToken = Token::None;
    return outcome == JsonStringDecoder::Outcome::BadEscape ? pico_json_bad_string_escape : pico_json_no_error;
}

pico_json_code JsonMachine::ReadNumber(std::string_view& text) {
    const std::string_view number = text.substr(0, text.find_first_not_of(kNumberCharacters));
    text.remove_prefix(number.size());
    // A number has no closing mark, so one that reaches the end of the text stays open: "1" and
    // then "2," send "1" and "2". If the next text starts with the comma, an empty fragment goes
    // out before the token closes.
    if (!text.empty())
        fToken = Token::None;
    Data(number);
    return pico_json_no_error;
}

// Takes one letter per call, and judges the word at the first character that does not belong to
// it, which stays in the text. Every character that starts a literal is also a literal letter, so
// the word is not empty by then. A beginning is enough: "tru" goes out as "tru", and "nul" as
// empty data, like null.
pico_json_code JsonMachine::ReadLiteral(std::string_view& text) {
    if (fLiteral.size() < kLongestLiteral && IsOneOf(text[0], kLiteralLetters)) {
        fLiteral += text[0];
        text.remove_prefix(1);
        return pico_json_no_error;
    }

    const auto abbreviates = [this](std::string_view word) { return word.starts_with(fLiteral); };
    if (abbreviates("null"))
        Data("");
    else if (abbreviates("true") || abbreviates("false"))
        Data(fLiteral);
    else
        return pico_json_bad_value;
    fLiteral.clear();
    fToken = Token::None;
    return pico_json_no_error;
}

pico_json_code JsonMachine::ReadPunctuation(char c) {
    // Outside any container only an object or array may begin; a bare number or string is a bad
    // start.
    if (fLevels.empty())
        return OpenContainer(c) ? pico_json_no_error : pico_json_bad_start;

    switch (fLevels.back().expect) {
        case Expect::MemberOrEnd: return AtMemberOrEnd(c);
        case Expect::Colon:
            if (c != ':')
                return pico_json_bad_separator;
            fLevels.back().expect = Expect::MemberValue;
            return pico_json_no_error;
        case Expect::MemberValue: return AtMemberValue(c);
        case Expect::AfterMember: return AfterMember(c);
        case Expect::Element: return AtElement(c);
        case Expect::AfterElement: return AfterElement(c);
        case Expect::AfterObjectElement: return AfterObjectElement(c);
    }
    return pico_json_bad_state;
}

pico_json_code JsonMachine::AtMemberOrEnd(char c) {
    if (c == '}') {
        CloseObjectWithoutMember();
    } else if (c == '"') {
        // Replaces the whole level, so that the new key starts empty.
        fLevels.back() = {Expect::Colon, std::string()};
        fToken = Token::Key;
    } else {
        return pico_json_bad_member;
    }
    return pico_json_no_error;
}

pico_json_code JsonMachine::AtMemberValue(char c) {
    // An index, because OpenContainer pushes a level: back() would then be the new container, and
    // a reference could dangle. The expectation set below is not looked at until the value has
    // ended.
    const std::size_t member = fLevels.size() - 1;
    // A comma stands for a missing value.
    if (c != ',' && !BeginScalar(c) && !OpenContainer(c))
        return pico_json_bad_value;
    fLevels[member].expect = Expect::AfterMember;
    return pico_json_no_error;
}

pico_json_code JsonMachine::AfterMember(char c) {
    if (c == ',') {
        EndElement();
        fLevels.back().expect = Expect::MemberOrEnd;
    } else if (c == '}') {
        CloseObject();
    } else {
        return pico_json_bad_separator;
    }
    return pico_json_no_error;
}

// A scalar or object starts an element with an empty name before its content is read. An array
// inside an array gets no such start, only its own array events. Commas met here are passed over,
// so `[,1]` sends the same events as `[1]`.
pico_json_code JsonMachine::AtElement(char c) {
    if (c == '{' || BeginScalar(c)) {
        fLevels.back().expect = c == '{' ? Expect::AfterObjectElement : Expect::AfterElement;
        fCallbacks.startElement(fCallbacks.user, "");
    }
    if (fToken != Token::None || c == ',' || OpenContainer(c))
        return pico_json_no_error;

    if (c == ']')
        CloseArray();
    else if (c == '}')
        CloseObject();
    else
        return pico_json_bad_value;
    return pico_json_no_error;
}

// The expectation stays as it is after a comma: in `[1,2]` the comma ends the first element, and
// AtElement then starts the second from this same state.
pico_json_code JsonMachine::AfterElement(char c) {
    if (c == ',' || c == ']')
        EndElement();
    return AtElement(c);
}

// An object's closing brace ends only its last member; the element around it ends here, at the
// next character. `[{"a":1}]` sends start "", start "a", data "1", end "a", end "" between the
// array's events.
pico_json_code JsonMachine::AfterObjectElement(char c) {
    EndElement();
    if (c == ',')
        fLevels.back().expect = Expect::Element;
    else if (c == ']')
        CloseArray();
    return pico_json_no_error;
}

bool JsonMachine::BeginScalar(char c) {
    if (c == '"')
        fToken = Token::String;
    else if (IsOneOf(c, kNumberStarts))
        fToken = Token::Number;
    else if (IsOneOf(c, kLiteralStarts))
        fToken = Token::Literal;
    return fToken != Token::None;
}

// Pushes the level before any handler of the content can run. An outermost object announces a
// document, an outermost array only itself.
bool JsonMachine::OpenContainer(char c) {
    if (c == '{') {
        if (fLevels.empty())
            fCallbacks.startDocument(fCallbacks.user);
        fLevels.push_back({Expect::MemberOrEnd, std::nullopt});
    } else if (c == '[') {
        fLevels.push_back({Expect::Element, std::nullopt});
        fCallbacks.startArray(fCallbacks.user, "");
    }
    return c == '{' || c == '[';
}

void JsonMachine::EndElement() {
    // The name is moved out of the level first, so it stays valid throughout the callback. A level
    // without a key, such as an array's, gives an empty name.
    const std::string name = std::exchange(fLevels.back().key, std::nullopt).value_or("");
    fCallbacks.endElement(fCallbacks.user, name.c_str());
}

void JsonMachine::CloseObject() {
    EndElement();
    fLevels.pop_back();
    if (fLevels.empty())
        fCallbacks.endDocument(fCallbacks.user);
}

// Here the parent's level decides. As a member's value, the empty object becomes the data "NULL"
// and uses up the key, so `{"a":{}}` later ends that member with an empty name. In an array it
// ends the element now, and AfterObjectElement ends it again; json_document allows for both.
void JsonMachine::CloseObjectWithoutMember() {
    fLevels.pop_back();
    if (fLevels.empty())
        fCallbacks.endDocument(fCallbacks.user);
    else if (std::exchange(fLevels.back().key, std::nullopt))
        Data("NULL");
    else
        EndElement();
}

// Sends no end for the array as a value: as a member, it leaves that to AfterMember, which still
// has the key.
void JsonMachine::CloseArray() {
    fLevels.pop_back();
    fCallbacks.endArray(fCallbacks.user, "");
}

// The text has no terminator and may be empty, so handlers must go by the length.
void JsonMachine::Data(std::string_view text) const {
    fCallbacks.data(fCallbacks.user, text.size(), text.data());
}
