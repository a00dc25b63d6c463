#pragma once

#include <cstddef>

/// An incremental JSON reader that reports events and builds no tree. It keeps its place between calls, so a text may
/// be fed in pieces. One thread uses it at a time.
struct pico_json;

/// Why `pico_json_parse` answered false.
enum pico_json_code {
    pico_json_no_error = 0,
    pico_json_needs_more_text = 1000,  ///< An object or array is still open; feeding the rest continues it.
    pico_json_bad_start = 1001,
    pico_json_bad_member = 1002,
    pico_json_bad_separator = 1003,
    pico_json_bad_value = 1004,
    pico_json_bad_key_escape = 1005,
    pico_json_bad_string_escape = 1006,
    pico_json_bad_state = 1007,  ///< Also a shortage of memory.
};

using pico_json_document_callback = void (*)(void* user);
/// Array elements and arrays have the empty name.
using pico_json_name_callback = void (*)(void* user, const char* name);
/// One value may arrive in several fragments, split at escapes and at the ends of chunks. The text has no terminator
/// and is valid only during the call. null arrives as no text, and an empty member object as "NULL".
using pico_json_data_callback = void (*)(void* user, std::size_t length, const char* text);

/// Null when memory is short.
pico_json* pico_json_create();
/// Null is ignored.
void pico_json_destroy(pico_json* s);
/// Makes the parser ready for a new text. The error code is kept.
void pico_json_reset(pico_json* s);

/// All seven must be set before parsing.
void pico_json_callbacks_set(pico_json* s, void* user, pico_json_document_callback start_document,
                             pico_json_document_callback end_document, pico_json_name_callback start_element,
                             pico_json_data_callback data, pico_json_name_callback end_element,
                             pico_json_name_callback start_array, pico_json_name_callback end_array);

/// True when the whole chunk was read and it ends outside any object or array.
bool pico_json_parse(pico_json* s, const char* chunk, std::size_t length);

int pico_json_error(const pico_json* s);
const char* pico_json_error_string(const pico_json* s);
/// Lines and columns are not tracked: always 0.
int pico_json_error_line(const pico_json* s);
int pico_json_error_column(const pico_json* s);
/// How many bytes of the last chunk were consumed.
std::size_t pico_json_current_byte_index(const pico_json* s);
