#include "portable/pico/pico_mutex.h"

#include <cerrno>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"

namespace {

void Create(pico_mutex* m, int type) {
    PICO_ASSERT(m);
    pthread_mutexattr_t attributes;
    pthread_mutexattr_init(&attributes);
    pthread_mutexattr_settype(&attributes, type);
    const int error = pthread_mutex_init(&m->_native, &attributes);
    pthread_mutexattr_destroy(&attributes);
    PICO_ASSERT(error == 0);
    m->_version = pico_version;
}

pthread_mutex_t* Native(pico_mutex* m) {
    PICO_ASSERT(m);
    PICO_ASSERT(m->_version == pico_version);
    return &m->_native;
}

}  // namespace

void pico_mutex_create(pico_mutex* m) {
    Create(m, PTHREAD_MUTEX_RECURSIVE);
}

void pico_mutex_create_fast(pico_mutex* m) {
    Create(m, PTHREAD_MUTEX_NORMAL);
}

void pico_mutex_destroy(pico_mutex* m) {
    PICO_ASSERT(m);
    if (m->_version != pico_version)
        return;
    pthread_mutex_destroy(&m->_native);
    m->_version = 0;
}

void pico_mutex_lock(pico_mutex* m) {
    const int error = pthread_mutex_lock(Native(m));
    PICO_ASSERT(error == 0);
}

bool pico_mutex_try_lock(pico_mutex* m) {
    const int error = pthread_mutex_trylock(Native(m));
    PICO_ASSERT(error == 0 || error == EBUSY);
    return error == 0;
}

void pico_mutex_unlock(pico_mutex* m) {
    const int error = pthread_mutex_unlock(Native(m));
    PICO_ASSERT(error == 0);
}
