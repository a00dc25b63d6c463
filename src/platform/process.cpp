#include "platform/process.h"

#include <sys/resource.h>
#include <sys/utsname.h>
#include <syslog.h>

#include <fcntl.h>
#include <pthread.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>
#include <cstdlib>
#include <string>
#include <thread>
#include <tuple>
#include <utility>

#include "base/thread/main_thread.h"

namespace {

/// Ctrl+C in the terminal that started the program asks it to end as another program's request does.
constexpr int kEndSignals[] = {SIGTERM, SIGHUP, SIGINT};

/// The signal handler's only way out: it writes the signal's number here, for a thread that reads it.
int gEndRequests[2] = {-1, -1};

void NoteEndRequest(int signal) {
    const int saved = errno;
    const unsigned char number = static_cast<unsigned char>(signal);
    std::ignore = write(gEndRequests[1], &number, 1);
    errno = saved;
}

}  // namespace

void Process::EndAsSignalled(int signal) {
    std::fflush(nullptr);
    std::signal(signal, SIG_DFL);
    sigset_t only;
    sigemptyset(&only);
    sigaddset(&only, signal);
    pthread_sigmask(SIG_UNBLOCK, &only, nullptr);
    std::raise(signal);
    // A signal whose default is not to end the process: the shells' way of telling the same.
    std::_Exit(128 + signal);
}

void Process::OnEndRequest(std::function<void(int signal)> request) {
    if (gEndRequests[0] >= 0 || pipe2(gEndRequests, O_CLOEXEC) != 0)
        return;
    std::thread([request = std::move(request)] {
        for (;;) {
            unsigned char number = 0;
            const ssize_t count = read(gEndRequests[0], &number, 1);
            if (count < 0 && errno == EINTR)
                continue;
            if (count != 1)
                return;
            if (!PostToMainThread([request, number] { request(number); }))
                EndAsSignalled(number);
        }
    }).detach();
    for (const int signal : kEndSignals) {
        // One that the program was started to ignore, as nohup starts it to outlive its terminal, stays ignored.
        struct sigaction inherited {};
        if (sigaction(signal, nullptr, &inherited) == 0 && inherited.sa_handler == SIG_IGN)
            continue;
        struct sigaction action {};
        action.sa_handler = NoteEndRequest;
        // The first request is ours to answer; the next, as when the answer is slow in coming, ends the process.
        action.sa_flags = SA_RESTART | SA_RESETHAND;
        sigemptyset(&action.sa_mask);
        sigaction(signal, &action, nullptr);
    }
}

void Process::IgnoreBrokenPipes() {
    std::signal(SIGPIPE, SIG_IGN);
}

void Process::OpenSystemLog(const char* name) {
    static std::string identity;  // The log keeps the pointer.
    identity = name;
    openlog(identity.c_str(), LOG_PERROR | LOG_NDELAY | LOG_CONS | LOG_PID, LOG_DAEMON);
}

void Process::CloseSystemLog() {
    closelog();
}

void Process::SetNiceness(int niceness) {
    setpriority(PRIO_PROCESS, 0, niceness);
}

std::array<int, 3> Process::SystemVersion() {
    std::array<int, 3> version{};
    if (utsname system{}; uname(&system) == 0)
        std::sscanf(system.release, "%d.%d.%d", &version[0], &version[1], &version[2]);
    return version;
}
