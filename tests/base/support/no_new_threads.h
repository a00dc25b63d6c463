#pragma once

#include <pthread.h>

#include <cstddef>

/// Makes every thread that is started without a stack size of its own fail to start, as when the system's threads or
/// memory have run out, for as long as it lives: such a thread's stack would be larger than can be mapped.
class NoNewThreads {
public:
    NoNewThreads() {
        constexpr size_t kUnmappableStack = size_t{1} << 46;
        pthread_getattr_default_np(&fPrevious);
        pthread_attr_t unstartable;
        pthread_getattr_default_np(&unstartable);
        pthread_attr_setstacksize(&unstartable, kUnmappableStack);
        pthread_setattr_default_np(&unstartable);
        pthread_attr_destroy(&unstartable);
    }
    NoNewThreads(const NoNewThreads&) = delete;
    NoNewThreads& operator=(const NoNewThreads&) = delete;
    ~NoNewThreads() {
        pthread_setattr_default_np(&fPrevious);
        pthread_attr_destroy(&fPrevious);
    }

private:
    pthread_attr_t fPrevious{};
};
