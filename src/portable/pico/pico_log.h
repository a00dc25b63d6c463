#pragma once

enum pico_log_level : unsigned long {
    pico_log_fatal = 1,
    pico_log_error = 2,
    pico_log_warning = 3,
    pico_log_debug = 4,
    pico_log_info = 5,
};

/// Called on the thread that logs.
using pico_log_callback = void (*)(unsigned long level, const char* message);

/// There is one callback; a new one replaces it.
void pico_log_register(pico_log_callback callback);
void pico_log_unregister();

/// Whether log lines are copied to standard error. Off at first.
void pico_log_on();
void pico_log_off();

/// A message of 512 bytes or more is logged as the empty text.
[[gnu::format(printf, 2, 3)]] void pico_log(unsigned long level, const char* format, ...);
