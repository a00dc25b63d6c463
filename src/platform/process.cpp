#include "platform/process.h"

#include <sys/resource.h>
#include <sys/utsname.h>
#include <syslog.h>

#include <csignal>
#include <cstdio>
#include <string>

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
