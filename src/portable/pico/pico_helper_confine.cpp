#include <signal.h>
#include <sys/prctl.h>
#include <sys/resource.h>

#include "portable/pico/pico_helper_io.h"

void pico_helper_confine(unsigned processor_seconds) {
    prctl(PR_SET_PDEATHSIG, SIGKILL);
    // Past the soft limit the kernel sends SIGXCPU, which ends the process at its default; SIGKILL follows a second
    // later for a helper that would not end.
    signal(SIGXCPU, SIG_DFL);
    const rlimit processor{processor_seconds, rlim_t{processor_seconds} + 1};
    const rlimit noCore{0, 0};
    setrlimit(RLIMIT_CPU, &processor);
    setrlimit(RLIMIT_CORE, &noCore);
}

bool pico_helper_limits_memory() {
#if defined(__SANITIZE_ADDRESS__) || defined(__SANITIZE_THREAD__)
    return false;
#elif defined(__has_feature)
#if __has_feature(address_sanitizer) || __has_feature(thread_sanitizer) || __has_feature(memory_sanitizer)
    return false;
#else
    return true;
#endif
#else
    return true;
#endif
}

void pico_helper_limit_memory(std::size_t bytes) {
    if (!pico_helper_limits_memory())
        return;
    const rlimit space{bytes, bytes};
    setrlimit(RLIMIT_AS, &space);
}
