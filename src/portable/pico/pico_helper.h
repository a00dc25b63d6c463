#pragma once

#include <sys/types.h>

#include <string>

#include "portable/pico/pico_helper_io.h"

// Helper programs: small programs of ours that do one piece of work the program cannot trust itself with (a script
// engine, a decoder of outside files) in a process of their own, started afresh for each piece. A helper is a fresh
// program rather than a copy of this one, because a copy made while other threads hold locks (the allocator's, a
// sanitizer's, any library's) would find them held for ever. It runs with a socket to us as `pico_helper_socket` and
// no other descriptor above standard error, with every signal at its default and none blocked. Whatever it does, its
// parent stops waiting at a deadline of its own and kills it.

/// The helper `name` beside the running executable, else in the folder above it (test programs live one folder
/// further down), else at `built`, where the build put it; empty when there is none.
std::string pico_helper_find(const char* name, const char* built);

/// A helper that runs: our end of its socket, and its process.
struct pico_helper {
    int socket = -1;
    pid_t process = 0;
};

/// Starts the program, whose name `name` is its only argument. 0, or the error that kept it from starting (ENOENT for
/// no program), which leaves `helper` untouched.
int pico_helper_start(pico_helper* helper, const std::string& program, const char* name);

/// Closes our end of the socket, kills the helper if it still runs and reaps it.
void pico_helper_stop(pico_helper* helper);
