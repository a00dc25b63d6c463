#include "media/image/library/isolated_run.h"

#include <sys/mman.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>

namespace {

/// A copy that is stuck without using the processor ends after this many times its allowance.
constexpr unsigned kPatienceWithWaiting = 6;

void ConfineThisProcess(unsigned processorSeconds) {
    sigset_t none;
    sigemptyset(&none);
    sigprocmask(SIG_SETMASK, &none, nullptr);
    for (const int signal : {SIGSEGV, SIGBUS, SIGFPE, SIGABRT, SIGALRM})
        std::signal(signal, SIG_DFL);

    const rlimit noCore{0, 0};
    const rlimit processorTime{processorSeconds, processorSeconds};
    setrlimit(RLIMIT_CORE, &noCore);
    setrlimit(RLIMIT_CPU, &processorTime);
    alarm(processorSeconds * kPatienceWithWaiting);
}

/// An exception must not unwind into the copy of the caller, nor may the exit handlers run.
[[noreturn]] void WorkAndExit(const std::function<void(std::FILE*)>& work, std::FILE* output) noexcept {
    work(output);
    std::fflush(output);
    _exit(0);
}

}  // namespace

InputFile RunIsolated(const std::function<void(std::FILE* output)>& work, unsigned processorSeconds) {
    const int descriptor = memfd_create("isolated output", MFD_CLOEXEC);
    if (descriptor < 0)
        return nullptr;
    InputFile output(fdopen(descriptor, "w+b"));
    if (!output) {
        close(descriptor);
        return nullptr;
    }

    const pid_t copy = fork();
    if (copy < 0)
        return nullptr;
    if (copy == 0) {
        ConfineThisProcess(processorSeconds);
        WorkAndExit(work, output.get());
    }
    while (waitpid(copy, nullptr, 0) < 0 && errno == EINTR)
        continue;
    std::rewind(output.get());
    return output;
}
