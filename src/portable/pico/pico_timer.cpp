#include "portable/pico/pico_timer.h"

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_handle.h"
#include "portable/pico/pico_thread.h"
#include "portable/pico/pico_time.h"

struct pico_timer {
    std::uint32_t _version;
    std::uint32_t _value;
    pico_timer_callback _callback;
    void* _user;
    pico_thread _previous;
    pico_thread _current;
    pico_event _stop;   // manual reset
    pico_event _ended;  // signalled when no timer thread runs: a detached thread cannot be joined
    std::uint32_t _delay;
    std::uint32_t _period;
};

namespace {

using pico_detail::Live;

// The timer whose thread this is, to refuse a start from inside its own callback.
thread_local pico_timer* tRunningTimer = nullptr;

void* Run(void* record) {
    auto* timer = static_cast<pico_timer*>(record);
    tRunningTimer = timer;
    if (!pico_event_wait_time(&timer->_stop, timer->_delay)) {
        if (timer->_period == 0) {
            timer->_callback(timer->_user, timer->_value);
        } else {
            do {
                const std::uint64_t start = pico_time_units();
                timer->_callback(timer->_user, timer->_value);
                const std::uint64_t took = pico_time_ms(pico_time_units() - start);
                const std::uint32_t rest = took >= timer->_period ? 0 : timer->_period - std::uint32_t(took);
                if (pico_event_wait_time(&timer->_stop, rest))
                    break;
            } while (true);
        }
    }
    // The last touch of the record: after this the timer may be started again or freed.
    pico_event_set(&timer->_ended);
    return nullptr;
}

// The record is released only once its thread has ended, so a timer cannot close itself from its own callback.
void WaitForThread(pico_timer* timer) {
    PICO_ASSERT(tRunningTimer != timer);
    pico_event_wait(&timer->_ended);
}

}  // namespace

pico_timer* pico_timer_create() {
    auto* timer = static_cast<pico_timer*>(pico_memory_alloc(sizeof(pico_timer)));
    if (!timer)
        return nullptr;
    *timer = {};
    pico_thread_create(&timer->_previous);
    pico_thread_create(&timer->_current);
    pico_event_create(&timer->_stop, false);
    pico_event_create(&timer->_ended, false);
    pico_event_set(&timer->_ended);
    timer->_version = pico_version;
    return timer;
}

bool pico_timer_start(pico_timer* timer, std::uint32_t delay, std::uint32_t period, std::uint32_t value,
                      pico_timer_callback callback, void* user) {
    Live(timer);
    PICO_ASSERT(callback);
    if (tRunningTimer == timer || timer->_current._has_handle)
        return false;
    pico_event_wait(&timer->_ended);
    pico_event_reset(&timer->_ended);
    pico_event_reset(&timer->_stop);
    timer->_delay = delay;
    timer->_period = period;
    timer->_value = value;
    timer->_callback = callback;
    timer->_user = user;
    if (!pico_thread_start(&timer->_current, Run, timer)) {
        pico_event_set(&timer->_ended);
        return false;
    }
    return true;
}

void pico_timer_stop(pico_timer* timer) {
    Live(timer);
    if (!timer->_current._has_handle)
        return;
    timer->_previous = timer->_current;
    pico_event_set(&timer->_stop);
    pico_thread_detach(&timer->_current);
    timer->_previous._has_handle = false;  // kept for reference only: its thread is detached
    timer->_previous._life = nullptr;
}

void pico_timer_close(pico_timer* timer) {
    pico_timer_stop(timer);
    WaitForThread(timer);
    timer->_version = 0;
    pico_event_destroy(&timer->_stop);
    pico_event_destroy(&timer->_ended);
}

void pico_timer_destroy(pico_timer* timer) {
    if (!timer)
        return;
    pico_timer_close(timer);
    pico_memory_free(timer);
}
