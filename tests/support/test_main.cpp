#include <gmock/gmock.h>

#include <cstdlib>

#include "tests/support/temp_dir.h"

/// Where the thread sanitizer finds what it passes over (sanitizer_defaults.cpp).
extern "C" const char* kThreadSanitizerOptions;

int main(int argc, char** argv) {
    // However a test program is started, it never sees the user's own folders or secrets.
    const TempDir home;
    setenv("HOME", home.Path().c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_CACHE_HOME", "XDG_STATE_HOME"})
        unsetenv(name);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
#if defined(__SANITIZE_THREAD__)
    setenv("TSAN_OPTIONS", kThreadSanitizerOptions, 0);
#endif

    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
