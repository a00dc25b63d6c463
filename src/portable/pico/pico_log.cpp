#include "portable/pico/pico_log.h"

#include <atomic>
#include <cstdio>

#include "portable/pico/pico_string.h"

namespace {

constexpr const char* kLevelWords[] = {"FATAL", "ERROR", "WARN", "DEBUG", "INFO"};

std::atomic<pico_log_callback> gCallback = nullptr;
std::atomic<bool> gCopyToStandardError = false;

}  // namespace

void pico_log_register(pico_log_callback callback) {
    gCallback = callback;
}

void pico_log_unregister() {
    gCallback = nullptr;
}

void pico_log_on() {
    gCopyToStandardError = true;
}

void pico_log_off() {
    gCopyToStandardError = false;
}

void pico_log(unsigned long level, const char* format, ...) {
    const pico_log_callback callback = gCallback;
    const bool copy = gCopyToStandardError;
    if (!callback && !copy)
        return;

    char message[512];
    va_list arguments;
    va_start(arguments, format);
    pico_vsprintf(message, sizeof message, format, arguments);
    va_end(arguments);

    if (callback)
        callback(level, message);
    if (copy && level >= pico_log_fatal && level <= pico_log_info)
        std::fprintf(stderr, "%s/pico_log %s\n", kLevelWords[level - pico_log_fatal], message);
}
