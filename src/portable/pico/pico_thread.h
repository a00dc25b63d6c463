#pragma once

#include <pthread.h>
#include <semaphore.h>

#include <cstdint>

// Events, semaphores and threads in storage of the caller's, usable between their create and destroy functions.

constexpr std::uint32_t pico_infinite = 0xFFFFFFFF;

/// A flag that threads wait on. An auto-reset event lets one successful wait through, then clears itself.
struct pico_event {
    std::uint32_t _version;
    bool _auto_reset;
    bool _signalled;
    pthread_mutex_t _mutex;
    pthread_cond_t _condition;
};

void pico_event_create(pico_event* e, bool auto_reset);
void pico_event_destroy(pico_event* e);
/// Wakes every waiting thread.
void pico_event_set(pico_event* e);
void pico_event_reset(pico_event* e);
void pico_event_wait(pico_event* e);
/// True when signalled within `ms` milliseconds. The deadline runs on the monotonic clock.
bool pico_event_wait_time(pico_event* e, std::uint32_t ms);
/// There is nothing to wait on from outside.
int pico_event_handle_native_get(pico_event* e);

/// An event shared between the processes of the user, by name.
struct pico_global_event {
    std::uint32_t _version;
    sem_t* _sem;
    char _name[256];
};

/// The name may contain neither "/" nor "\" and has at most 253 characters.
bool pico_global_event_create(pico_global_event* ge, const char* name);
bool pico_global_event_exists(const char* name);
void pico_global_event_destroy(pico_global_event* ge);
void pico_global_event_set(pico_global_event* ge);
void pico_global_event_wait(pico_global_event* ge);
bool pico_global_event_try_wait(pico_global_event* ge);

/// A count of units, never above its ceiling.
struct pico_semaphore {
    std::uint32_t _version;
    std::int32_t _count;
    std::int32_t _max;
    pthread_mutex_t _mutex;
    pthread_cond_t _condition;
};

void pico_semaphore_create(pico_semaphore* s, std::int32_t value, std::int32_t max);
void pico_semaphore_destroy(pico_semaphore* s);
/// Releases one unit; false, changing nothing, at the ceiling.
bool pico_semaphore_set(pico_semaphore* s);
void pico_semaphore_wait(pico_semaphore* s);
bool pico_semaphore_wait_time(pico_semaphore* s, std::uint32_t ms);

using pico_thread_function = void* (*)(void* argument);

/// What a thread and its record share, so that the record can tell that its thread has ended.
struct pico_thread_life;

/// A record that runs at most one thread at a time, with a priority from -2 (lowest) to 2 (highest).
struct pico_thread {
    std::uint32_t _version;
    std::uint32_t _id;
    pico_thread_function _function;
    void* _argument;
    pthread_t _handle;
    bool _has_handle;
    int _priority;
    pico_thread_life* _life;  // while a thread belongs to the record
};

void pico_thread_create(pico_thread* t);
/// No thread of this record may be running.
bool pico_thread_start(pico_thread* t, pico_thread_function function, void* argument);
/// False once the thread's target has returned, even before the thread is joined.
bool pico_thread_is_running(pico_thread* t);
void pico_thread_join(pico_thread* t);
void pico_thread_detach(pico_thread* t);
void pico_thread_destroy(pico_thread* t);
void pico_thread_priority_set(pico_thread* t, int priority);
int pico_thread_priority_get(pico_thread* t);
std::uint32_t pico_thread_id_get(pico_thread* t);
pthread_t pico_thread_handle_get(pico_thread* t);

/// The native priority for a library priority, between the policy's lowest and highest.
int pico_thread_native_priority(int priority, int lowest, int highest);

/// Atomic, with a full barrier; give the new value.
std::int32_t pico_safe_increment(std::int32_t* value);
std::int32_t pico_safe_decrement(std::int32_t* value);

void pico_thread_yield();
int pico_process_id();
/// Whether a process with this id runs now, whether or not we may signal it.
bool pico_process_exists(int process);
int pico_thread_id();
void pico_sleep(std::uint32_t ms);
