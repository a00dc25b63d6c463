/*
 * Wraps the C parser of pico_json in a class whose virtual handlers receive the events. The
 * constructor only creates the parser; init registers the callbacks with this object as their user
 * pointer, and has to run before parse for the handlers to hear anything.
 */
#include "portable/nano/json_parser.h"

#include <cstring>
#include <new>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_json.h"

namespace nano {
namespace {

// The pointer comes from init, where it was a json_parser*, so the cast back has to name that same
// type. Calling through a pointer to a virtual member still reaches the subclass's override.
template <auto kHandler, class... Arguments>
void Forward(void* parser, Arguments... arguments) {
    (static_cast<json_parser*>(parser)->*kHandler)(arguments...);
}

template <auto kHandler>
void ForwardName(void* parser, const char* element) {
    PICO_ASSERT(element);
    Forward<kHandler>(parser, element);
}

}  // namespace

json_parser::json_parser() : fParser(pico_json_create()) {
    if (!fParser)
        throw std::bad_alloc();
}

json_parser::~json_parser() {
    pico_json_destroy(fParser);
}

bool json_parser::init() {
    pico_json_callbacks_set(fParser, this, Forward<&json_parser::start_document>, Forward<&json_parser::end_document>,
                            ForwardName<&json_parser::start_handler>,
                            Forward<&json_parser::data_handler, std::size_t, const char*>,
                            ForwardName<&json_parser::end_handler>, ForwardName<&json_parser::start_array_handler>,
                            ForwardName<&json_parser::end_array_handler>);
    reset();
    return true;
}

void json_parser::reset() {
    pico_json_reset(fParser);
}

bool json_parser::parse(const char* text, std::size_t length) {
    return pico_json_parse(fParser, text, length);
}

// An unfinished document keeps its state, so the next call can go on with it: `{"a":` and then
// `1}` both return true. Completion and faults alike end in a reset.
bool json_parser::parse_multiple(const char* text, std::size_t length) {
    // One call reads every document in the text.
    if (length == 0)
        return true;
    const bool complete = parse(text, length);
    // The call to error is virtual, so a fault that a subclass adds counts here too.
    if (!complete && error() == pico_json_needs_more_text)
        return true;
    reset();
    return complete;
}

int json_parser::error() const {
    return pico_json_error(fParser);
}

std::string json_parser::error_string() const {
    return pico_json_error_string(fParser);
}

int json_parser::error_line() const {
    return pico_json_error_line(fParser);
}

int json_parser::error_column() const {
    return pico_json_error_column(fParser);
}

std::size_t json_parser::current_byte_index() const {
    return pico_json_current_byte_index(fParser);
}

bool json_parser::is_element(const char* a, const char* b) const {
    return std::strcmp(a, b) == 0;
}

}  // namespace nano
