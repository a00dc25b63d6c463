#pragma once

#include <chrono>
#include <cstddef>
#include <initializer_list>
#include <string>
#include <string_view>

// What a helper program and the program that starts it (pico_helper.h) both use: the socket between them, and ways to
// move bytes over it before a deadline. A helper reads its request as fields, each its length in bytes in decimal, a
// line feed and its bytes; what follows is up to the helper.

/// The helper's descriptor of its socket: the first after standard error, and the only one it keeps open above it.
constexpr int pico_helper_socket = 3;

using pico_deadline = std::chrono::steady_clock::time_point;

/// For a helper, whose parent ends it when it has waited long enough.
constexpr pico_deadline pico_no_deadline = pico_deadline::max();

/// Waits until the socket is ready for the events or the deadline has passed; false for the deadline or an error.
bool pico_helper_wait(int socket, short events, pico_deadline deadline);

/// Sends the bytes whole, without a signal when the other end has gone. False when that fails or the deadline passes.
bool pico_helper_send(int socket, const void* data, std::size_t size, pico_deadline deadline);

/// Receives exactly `size` bytes. False when the other end goes first, or the deadline passes.
bool pico_helper_receive(int socket, void* data, std::size_t size, pico_deadline deadline);

/// Sends a request of these fields.
bool pico_helper_send_fields(int socket, std::initializer_list<std::string_view> fields, pico_deadline deadline);

/// Reads the next field of a request; false when it is cut short or longer than `max_size`.
bool pico_helper_read_field(int socket, std::size_t max_size, std::string* field);

/// In a helper: ends it with its parent, writes no core file when it crashes, and lets the kernel end it once it has
/// used `processor_seconds` of processor time.
void pico_helper_confine(unsigned processor_seconds);

/// In a helper: lets it map at most `bytes` of address space, so that a file that claims a huge size fails to allocate
/// it rather than taking the machine's memory. Builds with a sanitizer, which reserves far more for its own use, set no
/// limit; `pico_helper_limits_memory` says whether this build does.
void pico_helper_limit_memory(std::size_t bytes);
bool pico_helper_limits_memory();
