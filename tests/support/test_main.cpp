#include <gmock/gmock.h>

#include <cstdlib>

#include "tests/support/temp_dir.h"

/// Leaks that outside libraries make on purpose, in tables that live as long as the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:_dri.so\n"
           "leak:libasound\n"
           "leak:vorbis_info_init\n"
           "leak:libdbus\n";
}

extern "C" const char* __lsan_default_options() {
    return "print_suppressions=0";
}

/// Code that refuses absurd sizes must see an allocation fail, as it would without the sanitizer. The thread-local
/// blocks of loaded libraries are not followed: with this C library the leak check at exit at times reads a stale
/// entry of them and crashes, after a test that passed.
extern "C" const char* __asan_default_options() {
    return "allocator_may_return_null=1:intercept_tls_get_addr=0";
}

/// The reports inside outside libraries that the thread sanitizer cannot see the synchronisation of, each with its
/// reason. Programs that a test starts inherit them.
constexpr const char* kThreadSanitizerOptions =
    "suppressions=" PANELVIA_SOURCE_DIR "/tests/support/thread_sanitizer.supp";

extern "C" const char* __tsan_default_options() {
    return kThreadSanitizerOptions;
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}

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
