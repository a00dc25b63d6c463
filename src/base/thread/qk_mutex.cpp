/*
 * Gives out heap-allocated recursive pthread mutexes as opaque handles, with a timed lock made by
 * polling.
 */
#include "base/thread/qk_mutex.h"

#include <pthread.h>

#include <chrono>
#include <thread>

/// Not std::recursive_mutex, because an unlock by a thread that does not hold it must fail rather than be undefined.
struct QK_Mutex {
    pthread_mutex_t fMutex = PTHREAD_RECURSIVE_MUTEX_INITIALIZER_NP;
};

QK_MutexHandle QK_CreateMutex() {
    return new QK_Mutex;
}

QK_MutexHandle QK_CreateNamedMutex(const char*, bool* existed) {
    // Each call makes a new mutex, so two calls with one name share nothing and none is ever
    // reported as existing.
    if (existed)
        *existed = false;
    return QK_CreateMutex();
}

void QK_DestroyMutex(QK_MutexHandle mutex) {
    if (mutex)
        pthread_mutex_destroy(&mutex->fMutex);
    delete mutex;
}

bool QK_LockMutex(QK_MutexHandle mutex, int milliseconds) {
    using Clock = std::chrono::steady_clock;
    constexpr std::chrono::microseconds kRetryInterval(200);

    if (!mutex)
        return false;
    if (milliseconds < 0)
        return pthread_mutex_lock(&mutex->fMutex) == 0;

    const Clock::time_point deadline = Clock::now() + std::chrono::milliseconds(milliseconds);
    // A try also succeeds for the thread that already holds the mutex. The deadline is looked at
    // only after a failed try, so 0 milliseconds still gives one try.
    while (pthread_mutex_trylock(&mutex->fMutex) != 0) {
        if (Clock::now() >= deadline)
            return false;
        std::this_thread::sleep_for(kRetryInterval);
    }
    return true;
}

bool QK_UnlockMutex(QK_MutexHandle mutex) {
    return mutex && pthread_mutex_unlock(&mutex->fMutex) == 0;
}
