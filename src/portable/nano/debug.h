#pragma once

#include "portable/nano/output.h"
#include "portable/nano/threads.h"
#include "portable/nano/timer.h"

/// Defines a source file's debug channel, which also keeps the library initialised from load to exit.
#define NANO_DEBUG_CHANNEL(name)                                 \
    namespace nano::debug {                                      \
    [[maybe_unused]] static const char* const _app_name = name;  \
    [[maybe_unused]] static thread_init _init;                   \
    [[maybe_unused]] static int _level = 0;                      \
    [[maybe_unused]] static output* _primary_output = nullptr;   \
    [[maybe_unused]] static output* _secondary_output = nullptr; \
    [[maybe_unused]] static int _output_type = 0;                \
    [[maybe_unused]] static timer _timer(true);                  \
    [[maybe_unused]] static mutex _sync;                         \
    }
