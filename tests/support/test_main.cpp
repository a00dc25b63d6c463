#include <gmock/gmock.h>

#include <cstdlib>

#include "tests/support/desktop_opener.h"
#include "tests/support/temp_dir.h"

/// Where the thread sanitizer finds what it passes over (sanitizer_defaults.cpp).
extern "C" const char* kThreadSanitizerOptions;

/// What the leak check passes over in the programs that a test starts, which lack the test programs' own list. The
/// sanitizers split their options at spaces, so the path is quoted.
constexpr const char* kLeakSanitizerOptions =
    "suppressions=\"" PANELVIA_SOURCE_DIR "/tests/support/leak_sanitizer.supp\":print_suppressions=0";

/// The leak check at the exit of a program that a test starts follows the thread-local blocks of its libraries unless
/// told not to, and then at times reads a stale entry of them and crashes ("Tracer caught signal 11"), after a run
/// that went well, as the test programs' own check did (sanitizer_defaults.cpp).
constexpr const char* kAddressSanitizerOptions = "intercept_tls_get_addr=0";

int main(int argc, char** argv) {
    // However a test program is started, it never sees the user's own folders or secrets.
    const TempDir home;
    setenv("HOME", home.Path().c_str(), 1);
    for (const char* name : {"XDG_CONFIG_HOME", "XDG_DATA_HOME", "XDG_STATE_HOME"})
        unsetenv(name);
    // The software renderer finds the cache folder through the user database, not HOME, unless it is named.
    setenv("XDG_CACHE_HOME", home.Path(".cache").c_str(), 1);
    setenv("DBUS_SESSION_BUS_ADDRESS", "disabled:", 1);
    // Nor the user's browser: a test that opens pages names a stand-in of its own.
    unsetenv("BROWSER");
    InstallDesktopOpenerStandIn(home.Path());
#if defined(__SANITIZE_THREAD__)
    setenv("TSAN_OPTIONS", kThreadSanitizerOptions, 0);
#endif
#if defined(__SANITIZE_ADDRESS__)
    setenv("LSAN_OPTIONS", kLeakSanitizerOptions, 0);
    setenv("ASAN_OPTIONS", kAddressSanitizerOptions, 0);
#endif

    testing::InitGoogleMock(&argc, argv);
    return RUN_ALL_TESTS();
}
