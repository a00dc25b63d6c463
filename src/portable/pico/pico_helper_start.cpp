#include <signal.h>
#include <spawn.h>
#include <sys/socket.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>

#include "portable/pico/pico_helper.h"
#include "portable/pico/pico_log.h"

extern char** environ;

namespace {

// Starts the program with `socket` as the helper's socket. 0, or the error that kept it from starting.
int Spawn(const std::string& program, const char* name, int socket, pid_t* process) {
    posix_spawn_file_actions_t actions;
    posix_spawn_file_actions_init(&actions);
    posix_spawn_file_actions_adddup2(&actions, socket, pico_helper_socket);
    posix_spawn_file_actions_addclosefrom_np(&actions, pico_helper_socket + 1);
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t none, all;
    sigemptyset(&none);
    sigfillset(&all);
    posix_spawnattr_setsigmask(&attributes, &none);
    posix_spawnattr_setsigdefault(&attributes, &all);
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGMASK | POSIX_SPAWN_SETSIGDEF);
    std::string argument = name;
    char* arguments[] = {argument.data(), nullptr};
    const int error = posix_spawn(process, program.c_str(), &actions, &attributes, arguments, environ);
    posix_spawnattr_destroy(&attributes);
    posix_spawn_file_actions_destroy(&actions);
    return error;
}

}  // namespace

int pico_helper_start(pico_helper* helper, const std::string& program, const char* name) {
    if (program.empty()) {
        pico_log(pico_log_warning, "The helper program %s is missing", name);
        return ENOENT;
    }
    int sockets[2];
    if (socketpair(AF_UNIX, SOCK_STREAM | SOCK_CLOEXEC, 0, sockets) != 0)
        return errno;
    pid_t process = 0;
    const int error = Spawn(program, name, sockets[1], &process);
    close(sockets[1]);
    if (error) {
        close(sockets[0]);
        pico_log(pico_log_warning, "The helper program %s did not start: %d", name, error);
        return error;
    }
    helper->socket = sockets[0];
    helper->process = process;
    return 0;
}

void pico_helper_stop(pico_helper* helper) {
    if (helper->socket >= 0)
        close(helper->socket);
    if (helper->process > 0) {
        kill(helper->process, SIGKILL);
        while (waitpid(helper->process, nullptr, 0) < 0 && errno == EINTR) {
        }
    }
    *helper = {};
}
