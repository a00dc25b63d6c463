#pragma once

#include <cstdint>

/// A timer that calls a function on a thread of its own: once after a delay, or then again every period.
struct pico_timer;

using pico_timer_callback = void (*)(void* user, std::uint32_t value);

pico_timer* pico_timer_create();
/// A period of 0 makes a one-shot timer. False when the timer runs, or when called from its own callback; a timer
/// stopped a moment ago first waits for the thread of that run to end.
bool pico_timer_start(pico_timer* timer, std::uint32_t delay, std::uint32_t period, std::uint32_t value,
                      pico_timer_callback callback, void* user);
/// Does not wait: a callback under way finishes, and none follows.
void pico_timer_stop(pico_timer* timer);
/// Stops and waits for the thread; the record stays allocated. Not from the timer's own callback.
void pico_timer_close(pico_timer* timer);
void pico_timer_destroy(pico_timer* timer);
