#include "portable/pico/pico_json.h"

#include <iterator>
#include <new>

#include "portable/pico/json_machine.h"
#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_log.h"

struct pico_json {
    std::uint32_t _version = pico_version;
    int error = pico_json_no_error;
    std::size_t consumed = 0;
    bool hasCallbacks = false;
    JsonMachine machine;
};

namespace {

/// From code 1000 on. Callers and logs know these texts, though each describes the code before its own.
constexpr const char* kErrorTexts[] = {"success",          "continue",        "expected object",
                                       "expected element", "expected string", "expected value",
                                       "invalid element",  "invalid string",  "bad state"};

template <class Parser>
Parser& Live(Parser* s) {
    PICO_ASSERT(s);
    PICO_ASSERT(s->_version == pico_version);
    return *s;
}

}  // namespace

pico_json* pico_json_create() {
    void* storage = pico_memory_alloc(sizeof(pico_json));
    return storage ? new (storage) pico_json : nullptr;
}

void pico_json_destroy(pico_json* s) {
    if (!s)
        return;
    Live(s)._version = 0;
    s->~pico_json();
    pico_memory_free(s);
}

void pico_json_reset(pico_json* s) {
    Live(s).machine.Reset();
}

void pico_json_callbacks_set(pico_json* s, void* user, pico_json_document_callback start_document,
                             pico_json_document_callback end_document, pico_json_name_callback start_element,
                             pico_json_data_callback data, pico_json_name_callback end_element,
                             pico_json_name_callback start_array, pico_json_name_callback end_array) {
    Live(s).machine.SetCallbacks(
        {user, start_document, end_document, start_element, data, end_element, start_array, end_array});
    s->hasCallbacks =
        start_document && end_document && start_element && data && end_element && start_array && end_array;
}

bool pico_json_parse(pico_json* s, const char* chunk, std::size_t length) {
    PICO_ASSERT(Live(s).hasCallbacks);
    std::string_view rest(chunk, length);
    try {
        s->error = s->machine.Read(rest);
    } catch (const std::bad_alloc&) {
        s->error = pico_json_bad_state;
    }
    s->consumed = length - rest.size();

    if (s->error == pico_json_bad_value && s->machine.IsInLiteral())
        pico_log(pico_log_info, "json_expected_value (null/true/false)");
    else if (s->error > pico_json_needs_more_text)
        pico_log(pico_log_info, "%s", pico_json_error_string(s));
    return s->error == pico_json_no_error;
}

int pico_json_error(const pico_json* s) {
    return Live(s).error;
}

const char* pico_json_error_string(const pico_json* s) {
    const int index = Live(s).error - pico_json_needs_more_text;
    return index >= 0 && index < std::ssize(kErrorTexts) ? kErrorTexts[index] : "unknown error";
}

int pico_json_error_line(const pico_json* s) {
    Live(s);
    return 0;
}

int pico_json_error_column(const pico_json* s) {
    Live(s);
    return 0;
}

std::size_t pico_json_current_byte_index(const pico_json* s) {
    return Live(s).consumed;
}
