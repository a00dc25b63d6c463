/*
 * Builds events, counting semaphores and thread records on pthreads, and named events between
 * processes on POSIX semaphores. Events and counting semaphores share one pattern: state changes
 * under the record's mutex, and waiters recheck it in a common loop before they take it. A thread
 * record and its running thread share a small counted block, through which the record learns that
 * the target has returned. Joining or detaching lets go of that block and readies the record for
 * another start.
 */
#include "portable/pico/pico_thread.h"

#include <fcntl.h>
#include <poll.h>
#include <sched.h>
#include <signal.h>
#include <sys/syscall.h>
#include <unistd.h>

#include <atomic>
#include <cerrno>
#include <cstring>
#include <ctime>
#include <new>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_handle.h"
#include "portable/pico/pico_string.h"

namespace {

using pico_detail::Live;

constinit std::atomic<std::uint32_t> gThreadNumbers{0};

// Condition variables wait on the monotonic clock, so that a step of the wall clock does not move a deadline.
void CreateLock(pthread_mutex_t* mutex, pthread_cond_t* condition) {
    pthread_condattr_t attributes;
    pthread_condattr_init(&attributes);
    pthread_condattr_setclock(&attributes, CLOCK_MONOTONIC);
    const bool made = pthread_mutex_init(mutex, nullptr) == 0 && pthread_cond_init(condition, &attributes) == 0;
    pthread_condattr_destroy(&attributes);
    PICO_ASSERT(made);
}

timespec Deadline(std::uint32_t ms) {
    timespec now;
    clock_gettime(CLOCK_MONOTONIC, &now);
    now.tv_sec += ms / 1000;
    // With 700000000 ns on the clock, 1500 ms adds one second and gives 1200000000 ns, which
    // carries to two seconds and 200000000 ns. pthread_cond_timedwait rejects a nanosecond field
    // of a full second or more.
    now.tv_nsec += long(ms % 1000) * 1000000;
    if (now.tv_nsec > 999999999) {
        now.tv_sec += 1;
        now.tv_nsec -= 1000000000;
    }
    return now;
}

// Waits under the locked mutex until `ready` holds or the deadline passes; gives whether it holds.
template <typename Ready>
bool WaitUntil(pthread_mutex_t* mutex, pthread_cond_t* condition, std::uint32_t ms, Ready ready) {
    if (ms == pico_infinite) {
        // The loop is needed because a wait may return with no signal, or after another thread has
        // already taken what was signalled.
        while (!ready())
            PICO_ASSERT(pthread_cond_wait(condition, mutex) == 0);
        return true;
    }
    // The deadline is absolute and computed once, so repeated wakeups do not lengthen the wait.
    // With 0 ms it has passed by the first wait, which makes the call a poll.
    const timespec deadline = Deadline(ms);
    while (!ready()) {
        const int error = pthread_cond_timedwait(condition, mutex, &deadline);
        PICO_ASSERT(error == 0 || error == ETIMEDOUT);
        // The state may have changed between the timeout and the mutex being locked again, so it
        // gets one last look.
        if (error == ETIMEDOUT)
            return ready();
    }
    return true;
}

pico_global_event* Open(pico_global_event* ge) {
    PICO_ASSERT(ge);
    PICO_ASSERT(ge->_version == pico_version);
    PICO_ASSERT(ge->_sem != SEM_FAILED);
    return ge;
}

bool SystemName(char (&buffer)[256], const char* name) {
    PICO_ASSERT(name);
    // 253 characters, the leading slash and the terminator make 255, which fits the buffer of 256.
    PICO_ASSERT(std::strlen(name) <= 253 && !std::strpbrk(name, "/\\"));
    return pico_sprintf(buffer, sizeof buffer, "/%s", name) > 0;
}

void ApplyPriority(pico_thread* t) {
    int policy;
    sched_param parameters;
    if (pthread_getschedparam(t->_handle, &policy, &parameters) != 0)
        return;
    const int lowest = sched_get_priority_min(policy), highest = sched_get_priority_max(policy);
    // A policy with a single priority level, such as Linux's default one, leaves nothing to set.
    // Failures here are not reported: the priority is a request, and the thread runs on without
    // it.
    if (lowest == highest)
        return;
    parameters.sched_priority = pico_thread_native_priority(t->_priority, lowest, highest);
    pthread_setschedparam(t->_handle, policy, &parameters);
}

// The thread gets its own copy of the target: the record may be detached, cleared or freed while it runs.
struct Launch {
    pico_thread_function function;
    void* argument;
    pico_thread_life* life;
};

}  // namespace

// Held by the thread and by its record, and freed by whichever lets go last. The system's own test for a thread
// answers yes for one that has ended but is not yet joined.
struct pico_thread_life {
    std::atomic<int> holders{2};
    std::atomic<bool> ended{false};
};

namespace {

// The decrement is atomic, so just one holder sees zero and frees the block. It came from
// pico_memory_alloc through placement new, hence the explicit destructor call. Null is accepted.
void LetGo(pico_thread_life* life) {
    if (life && --life->holders == 0) {
        life->~pico_thread_life();
        pico_memory_free(life);
    }
}

void* RunTarget(void* record) {
    const Launch launch = *static_cast<Launch*>(record);
    pico_memory_free(record);
    launch.function(launch.argument);
    // This must come before letting go: afterwards the block may already be freed by the record's
    // side.
    launch.life->ended = true;
    LetGo(launch.life);
    return nullptr;
}

// The record no longer has a thread.
void Forget(pico_thread* t) {
    LetGo(t->_life);
    t->_life = nullptr;
    t->_has_handle = false;
    t->_function = nullptr;
}

}  // namespace

void pico_event_create(pico_event* e, bool auto_reset) {
    PICO_ASSERT(e);
    e->_auto_reset = auto_reset;
    e->_signalled = false;
    CreateLock(&e->_mutex, &e->_condition);
    e->_version = pico_version;
}

void pico_event_destroy(pico_event* e) {
    PICO_ASSERT(e);
    if (e->_version != pico_version)
        return;
    // Clearing the version makes a second destroy return early instead of destroying the mutex
    // twice. No thread may still be waiting at this point.
    e->_version = 0;
    pthread_cond_destroy(&e->_condition);
    pthread_mutex_destroy(&e->_mutex);
}

void pico_event_set(pico_event* e) {
    Live(e);
    pthread_mutex_lock(&e->_mutex);
    e->_signalled = true;
    // All waiters wake even for an auto-reset event, but they recheck one at a time under the
    // mutex: the first clears the flag and the others go back to waiting. Two sets with no wait
    // between them count as one.
    pthread_cond_broadcast(&e->_condition);
    pthread_mutex_unlock(&e->_mutex);
}

void pico_event_reset(pico_event* e) {
    Live(e);
    pthread_mutex_lock(&e->_mutex);
    e->_signalled = false;
    pthread_mutex_unlock(&e->_mutex);
}

void pico_event_wait(pico_event* e) {
    pico_event_wait_time(e, pico_infinite);
}

bool pico_event_wait_time(pico_event* e, std::uint32_t ms) {
    Live(e);
    pthread_mutex_lock(&e->_mutex);
    const bool signalled = WaitUntil(&e->_mutex, &e->_condition, ms, [e] { return e->_signalled; });
    // Cleared under the same lock that saw the flag set, so no second waiter can get through on
    // the same signal. A timeout leaves the flag alone.
    if (signalled && e->_auto_reset)
        e->_signalled = false;
    pthread_mutex_unlock(&e->_mutex);
    return signalled;
}

int pico_event_handle_native_get(pico_event* e) {
    Live(e);
    return 0;
}

bool pico_global_event_create(pico_global_event* ge, const char* name) {
    PICO_ASSERT(ge);
    // Both fields are set before anything can fail, so that destroying the record after a failed
    // create passes the version check and closes nothing.
    ge->_sem = SEM_FAILED;
    ge->_version = pico_version;
    if (!SystemName(ge->_name, name))
        return false;
    // Without O_EXCL an existing semaphore of this name is opened as it is; the initial count of 0
    // applies just to a new one.
    ge->_sem = sem_open(ge->_name, O_CREAT, 0666, 0);
    return ge->_sem != SEM_FAILED;
}

bool pico_global_event_exists(const char* name) {
    char system[256];
    if (!SystemName(system, name))
        return false;
    // Tests by trying to create the name exclusively. Success means that it was free, and the
    // semaphore just made is removed again.
    sem_t* sem = sem_open(system, O_CREAT | O_EXCL, 0666, 0);
    if (sem != SEM_FAILED) {
        sem_close(sem);
        sem_unlink(system);
        return false;
    }
    return errno != ENOSYS;
}

void pico_global_event_destroy(pico_global_event* ge) {
    PICO_ASSERT(ge);
    PICO_ASSERT(ge->_version == pico_version);
    ge->_version = 0;
    if (ge->_sem != SEM_FAILED) {
        sem_close(ge->_sem);
        // Unlinking removes the name at once. Processes that have the semaphore open keep using
        // it, while a later create under this name makes a separate one.
        sem_unlink(ge->_name);
    }
    ge->_sem = SEM_FAILED;
}

void pico_global_event_set(pico_global_event* ge) {
    sem_post(Open(ge)->_sem);
}

void pico_global_event_wait(pico_global_event* ge) {
    // A signal handler can interrupt the wait, which then has to be resumed.
    while (sem_wait(Open(ge)->_sem) != 0 && errno == EINTR) {
    }
}

bool pico_global_event_try_wait(pico_global_event* ge) {
    return sem_trywait(Open(ge)->_sem) == 0;
}

void pico_semaphore_create(pico_semaphore* s, std::int32_t value, std::int32_t max) {
    PICO_ASSERT(s);
    PICO_ASSERT(value >= 0 && max > 0 && value <= max);
    s->_count = value;
    s->_max = max;
    CreateLock(&s->_mutex, &s->_condition);
    s->_version = pico_version;
}

void pico_semaphore_destroy(pico_semaphore* s) {
    PICO_ASSERT(s);
    if (s->_version != pico_version)
        return;
    s->_version = 0;
    pthread_cond_destroy(&s->_condition);
    pthread_mutex_destroy(&s->_mutex);
}

bool pico_semaphore_set(pico_semaphore* s) {
    Live(s);
    pthread_mutex_lock(&s->_mutex);
    const bool released = s->_count < s->_max;
    if (released) {
        ++s->_count;
        // One unit can satisfy one waiter, and all wait for the same condition, so waking a single
        // thread is enough.
        pthread_cond_signal(&s->_condition);
    }
    pthread_mutex_unlock(&s->_mutex);
    return released;
}

void pico_semaphore_wait(pico_semaphore* s) {
    pico_semaphore_wait_time(s, pico_infinite);
}

bool pico_semaphore_wait_time(pico_semaphore* s, std::uint32_t ms) {
    Live(s);
    pthread_mutex_lock(&s->_mutex);
    const bool taken = WaitUntil(&s->_mutex, &s->_condition, ms, [s] { return s->_count > 0; });
    if (taken)
        --s->_count;
    pthread_mutex_unlock(&s->_mutex);
    return taken;
}

void pico_thread_create(pico_thread* t) {
    PICO_ASSERT(t);
    *t = {};
    // The record's own number, counted from 1 within the process; it is unrelated to the system id
    // that pico_thread_id gives.
    t->_id = ++gThreadNumbers;
    t->_version = pico_version;
}

bool pico_thread_start(pico_thread* t, pico_thread_function function, void* argument) {
    Live(t);
    PICO_ASSERT(!t->_has_handle);
    t->_function = function;
    t->_argument = argument;
    auto* launch = static_cast<Launch*>(pico_memory_alloc(sizeof(Launch)));
    void* life = pico_memory_alloc(sizeof(pico_thread_life));
    if (launch && life) {
        t->_life = new (life) pico_thread_life;
        *launch = {function, argument, t->_life};
        // On success the new thread owns the launch block and frees it; on failure it is still
        // ours to free below.
        t->_has_handle = pthread_create(&t->_handle, nullptr, RunTarget, launch) == 0;
    }
    if (!t->_has_handle) {
        if (launch)
            pico_memory_free(launch);
        // The block starts with two holders. With no thread to let go of its share, the count is
        // lowered to one so that Forget frees it.
        if (t->_life)
            t->_life->holders = 1;  // no thread holds it
        else if (life)
            pico_memory_free(life);
        Forget(t);
        return false;
    }
    // Applied once the thread exists, so the target may already be running at the default
    // priority.
    if (t->_priority != 0)
        ApplyPriority(t);
    return true;
}

bool pico_thread_is_running(pico_thread* t) {
    PICO_ASSERT(t);
    // The order matters: without a handle the shared block is null and must not be read.
    return t->_version == pico_version && t->_has_handle && !t->_life->ended;
}

void pico_thread_join(pico_thread* t) {
    Live(t);
    if (!t->_has_handle)
        return;
    PICO_ASSERT(!pthread_equal(t->_handle, pthread_self()));
    pthread_join(t->_handle, nullptr);
    Forget(t);
}

void pico_thread_detach(pico_thread* t) {
    Live(t);
    if (!t->_has_handle)
        return;
    pthread_detach(t->_handle);
    Forget(t);
}

void pico_thread_destroy(pico_thread* t) {
    // Does not wait: a running thread carries on, and its argument must outlive it.
    pico_thread_detach(t);
}

void pico_thread_priority_set(pico_thread* t, int priority) {
    Live(t);
    PICO_ASSERT(priority >= -2 && priority <= 2);
    const bool changed = priority != t->_priority;
    t->_priority = priority;
    if (changed && t->_has_handle)
        ApplyPriority(t);
}

int pico_thread_priority_get(pico_thread* t) {
    return Live(t)->_priority;
}

std::uint32_t pico_thread_id_get(pico_thread* t) {
    return Live(t)->_id;
}

pthread_t pico_thread_handle_get(pico_thread* t) {
    return Live(t)->_has_handle ? t->_handle : pthread_t{};
}

int pico_thread_native_priority(int priority, int lowest, int highest) {
    // Maps -2..2 linearly onto the range: for 1 to 99, -2 gives 1, 0 gives 50, 1 gives 298 / 4 =
    // 74 and 2 gives 99.
    return (lowest * (2 - priority) + (priority + 2) * highest) / 4;
}

std::int32_t pico_safe_increment(std::int32_t* value) {
    return __atomic_add_fetch(value, 1, __ATOMIC_SEQ_CST);
}

std::int32_t pico_safe_decrement(std::int32_t* value) {
    return __atomic_sub_fetch(value, 1, __ATOMIC_SEQ_CST);
}

void pico_thread_yield() {
    sched_yield();
}

int pico_process_id() {
    return getpid();
}

bool pico_process_exists(int process) {
    // Zero and negative ids would address process groups. Signal 0 checks without sending
    // anything, and EPERM means that the process exists but belongs to someone else.
    return process > 0 && (kill(process, 0) == 0 || errno == EPERM);
}

int pico_thread_id() {
    return int(syscall(SYS_gettid));
}

void pico_sleep(std::uint32_t ms) {
    // With no descriptors poll is a plain timed wait, and -1 makes it endless.
    poll(nullptr, 0, ms == pico_infinite ? -1 : int(ms));
}
