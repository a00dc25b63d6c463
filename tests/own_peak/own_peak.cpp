// Runs a program and writes down what it alone took. A program started by a large process has that process's peak
// memory counted in its own, since it ran in that process's memory until it was loaded, and the kernel keeps the
// larger peak through the load; started as a fork of this small program, it has only this one's counted.
//
// usage: own_peak REPORT PROGRAM [ARGUMENT...]
//
// The program, found on the PATH, gets this one's standard input, output and error. Once it has ended, REPORT holds one
// line: its exit status (-1 when it could not start or a signal ended it), its peak resident memory in kB, and its
// user and system processor seconds, its children's that it waited for included. This program then ends as it did.
// An interrupt, a request to stop or a hang-up that this program gets goes to the program, so that a caller that stops
// this one stops what it runs.

#include <fcntl.h>
#include <sys/resource.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdio>

namespace {

constexpr int kPassedOn[] = {SIGINT, SIGTERM, SIGHUP};

volatile sig_atomic_t gProgram = 0;  // its process, once started

void PassOn(int number) {
    if (gProgram > 0)
        kill(pid_t(gProgram), number);
}

/// Passes each signal of kPassedOn that is not ignored on to the program; an ignored one the program ignores too.
void PassSignalsOn() {
    for (const int number : kPassedOn) {
        struct sigaction before {};
        sigaction(number, nullptr, &before);
        if (before.sa_handler == SIG_IGN)
            continue;
        struct sigaction passOn {};
        passOn.sa_handler = PassOn;
        sigemptyset(&passOn.sa_mask);
        sigaction(number, &passOn, nullptr);
    }
}

double SecondsOf(timeval time) {
    return double(time.tv_sec) + double(time.tv_usec) * 1e-6;
}

}  // namespace

int main(int count, char** arguments) {
    if (count < 3) {
        std::fputs("usage: own_peak REPORT PROGRAM [ARGUMENT...]\n", stderr);
        return 2;
    }
    // Closed by a successful exec, so that a read of nothing says that the program started.
    int started[2];
    if (pipe2(started, O_CLOEXEC) != 0)
        return 2;
    // Held back until the program's process is known, so that none comes before there is somewhere to pass it.
    sigset_t passedOn, before;
    sigemptyset(&passedOn);
    for (const int number : kPassedOn)
        sigaddset(&passedOn, number);
    sigprocmask(SIG_BLOCK, &passedOn, &before);
    const pid_t child = fork();
    if (child < 0)
        return 2;
    if (child == 0) {
        sigprocmask(SIG_SETMASK, &before, nullptr);
        close(started[0]);
        execvp(arguments[2], arguments + 2);
        const int why = errno;
        (void)!write(started[1], &why, sizeof why);
        _exit(127);
    }
    gProgram = child;
    PassSignalsOn();
    sigprocmask(SIG_SETMASK, &before, nullptr);
    close(started[1]);
    int why = 0;
    ssize_t got = 0;
    while ((got = read(started[0], &why, sizeof why)) < 0 && errno == EINTR) {
    }
    close(started[0]);

    int status = 0;
    rusage usage{};
    while (wait4(child, &status, 0, &usage) < 0) {
        if (errno != EINTR)
            return 2;
    }
    const int exitStatus = got == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : -1;
    FILE* report = std::fopen(arguments[1], "w");
    if (!report)
        return 2;
    std::fprintf(report, "%d %ld %.6f %.6f\n", exitStatus, usage.ru_maxrss, SecondsOf(usage.ru_utime),
                 SecondsOf(usage.ru_stime));
    if (std::fclose(report) != 0)
        return 2;
    if (WIFSIGNALED(status)) {
        std::signal(WTERMSIG(status), SIG_DFL);
        std::raise(WTERMSIG(status));
    }
    return got == 0 && WIFEXITED(status) ? WEXITSTATUS(status) : 127;
}
