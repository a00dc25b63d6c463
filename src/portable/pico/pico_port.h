#pragma once

#include <cstddef>
#include <cstdint>

// Serial ports, the list of the machine's serial devices, and single keys from the console.

struct pico_port;
struct pico_port_find;
struct pico_console;

enum pico_port_mode : int {
    pico_port_mode_retry = 0,  // tries a second time when the first attempt fails
    pico_port_mode_1 = 1,
    pico_port_mode_2 = 2,
    pico_port_mode_3 = 3,
};

enum pico_port_character_format : int {
    pico_port_keep_format = 0,
    pico_port_8n1 = 1,
    pico_port_7e1 = 2,
    pico_port_7o1 = 3,
};

enum pico_port_flow : int {
    pico_port_keep_flow = 0,
    pico_port_no_flow = 1,
    pico_port_software_flow = 2,  // XON/XOFF both ways
    pico_port_hardware_flow = 3,  // CTS and RTS
};

enum pico_port_flush_selector : int {
    pico_port_flush_received = 1,
    pico_port_flush_unsent = 2,
    pico_port_flush_both = 3,
};

enum pico_port_line : int {
    pico_port_dtr = 0,
};

/// A serial device found on the machine, in storage of the caller's.
struct pico_port_entry {
    std::uint32_t _version;
    char name[1024];  // the terminal device's name
    char path[1024];  // the device to open
};

pico_port* pico_port_create();
void pico_port_destroy(pico_port* port);
/// Opens the device exclusively, raw, at 19200 baud.
bool pico_port_open(pico_port* port, const char* path, int mode);
/// Restores the device's settings as they were found.
void pico_port_close(pico_port* port);
bool pico_port_is_open(pico_port* port);
/// Reads what is there, up to `size` bytes, and writes a zero byte after it: the buffer holds `size` + 1 bytes.
bool pico_port_read(pico_port* port, void* buffer, std::size_t size, std::size_t* count);
/// True when every byte was written.
bool pico_port_write(pico_port* port, const void* data, std::size_t length);
std::size_t pico_port_bytes(pico_port* port);
bool pico_port_flush(pico_port* port, int selector);
bool pico_port_set(pico_port* port, int line, bool on);
/// A speed of 0 keeps the current one.
bool pico_port_format_set(pico_port* port, std::uint32_t speed, int format, int flow);
bool pico_port_format_get(pico_port* port, std::uint32_t* speed);
int pico_port_error(pico_port* port);

pico_port_find* pico_port_find_create();
bool pico_port_find_first(pico_port_find* find, pico_port_entry* entry);
bool pico_port_find_next(pico_port_find* find, pico_port_entry* entry);
void pico_port_find_destroy(pico_port_find* find);

/// Called from the interrupt key's signal handler: it may do only what a signal handler may.
using pico_console_callback = void (*)(void* user, int value);

/// With `raw`, keys come one at a time and are not echoed. With a callback, the interrupt key calls it, until the
/// console is destroyed; one console at a time receives it.
pico_console* pico_console_create(bool raw, pico_console_callback callback, void* user);
/// False at once without blocking when no key waits, and at the end of the input.
bool pico_console_read(pico_console* console, char* key, bool blocking);
/// Restores standard input's settings and the interrupt key's previous handler.
void pico_console_destroy(pico_console* console);

/// Copies a text as ASCII, each other byte becoming "?"; a null text gives the empty text.
char* GetCString(const char* text, char* buffer, std::size_t size);
