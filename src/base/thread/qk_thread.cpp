/*
 * Starts, joins and compares pthreads, whose handle is the `pthread_t` itself cast to a pointer,
 * and adds a processor count, a sleep and a replaceable beep. A new thread gets its procedure,
 * data and name in a heap record that it then owns, so the spawning call need not wait for it.
 */
#include "base/thread/qk_thread.h"

#include <pthread.h>

#include <algorithm>
#include <atomic>
#include <chrono>
#include <cmath>
#include <memory>
#include <string>
#include <thread>

namespace {

constexpr size_t kMaxNameBytes = 15;
constexpr double kTicksPerSecond = 60;

std::atomic<void (*)()> gBeep = nullptr;

struct ThreadStart {
    unsigned (*fProcedure)(void*);
    void* fData;
    std::string fName;
};

void* RunThread(void* record) {
    const std::unique_ptr<ThreadStart> start(static_cast<ThreadStart*>(record));
    // Linux refuses a name longer than 15 bytes and its terminator, so a longer one is cut rather
    // than lost.
    if (!start->fName.empty())
        pthread_setname_np(pthread_self(), start->fName.substr(0, kMaxNameBytes).c_str());
    start->fProcedure(start->fData);
    return nullptr;
}

}  // namespace

QK_ThreadHandle QK_SpawnThread(unsigned (*procedure)(void*), void* data, unsigned, const char* name) {
    auto* start = new ThreadStart{procedure, data, name ? name : ""};
    pthread_t thread{};
    if (procedure && pthread_create(&thread, nullptr, RunThread, start) == 0)
        return reinterpret_cast<QK_ThreadHandle>(thread);
    // Reached only when no thread took over the record.
    delete start;
    return nullptr;
}

void QK_WaitForThread(QK_ThreadHandle thread) {
    if (thread)
        pthread_join(reinterpret_cast<pthread_t>(thread), nullptr);
}

bool QK_IsCurrentThread(QK_ThreadHandle thread) {
    return thread && pthread_equal(reinterpret_cast<pthread_t>(thread), pthread_self());
}

int QK_ProcessorCount() {
    // The library may give 0 when it cannot tell.
    static const int count = std::max(static_cast<int>(std::thread::hardware_concurrency()), 1);
    return count;
}

void QK_Snooze(int milliseconds) {
    // 10 ms is 0.6 ticks and becomes one, about 16.7 ms; 8 ms is 0.48 and becomes no sleep.
    const double ticks = std::round(milliseconds / 1000.0 * kTicksPerSecond);
    std::this_thread::sleep_for(std::chrono::duration<double>(ticks / kTicksPerSecond));
}

void QK_Beep(unsigned) {
    // Loaded once, so that the pointer tested is the one called.
    if (const auto beep = gBeep.load())
        beep();
}

void SetBeepHandler(void (*beep)()) {
    gBeep = beep;
}
