// The sanitizers' settings for every test program and fuzz target. They are read before main, so this file is linked
// as an object, not from a library.

/// Leaks that outside libraries make on purpose, in tables that live as long as the process.
extern "C" const char* __lsan_default_suppressions() {
    return "leak:libfontconfig\n"
           "leak:_dri.so\n"
           "leak:libasound\n"
           "leak:vorbis_info_init\n"
           "leak:libdbus\n"
           // A library that curl loads makes a locale in its constructor under any locale but C, and keeps it; the
           // quick unwinder sees only the C library's frame of it, which glibc names "argz_add_sep" or
           // "__argz_add_sep" by version. A pattern matches anywhere in a name, so this one matches both.
           "leak:argz_add_sep\n"
           // The TLS library's own state of a transfer that a publish or upload test cancels; the quick unwinder sees
           // only the library's frames of it.
           "leak:libcrypto.so\n"
           // The web engine keeps its browser's singletons until exit, and the device library that it loads its
           // tables; a web pane's test runs in a copy of its own, which checks for leaks as it ends. A pattern
           // matches any frame that an allocation keeps, and the copy keeps no frame past the one that asked for
           // the memory (gui_test.cpp): so these match what the engine allocated itself, and not what a function of
           // ours that the engine calls allocated.
           "leak:libQt6WebEngineCore\n"
           "leak:libudev\n";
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
/// reason, and allocations that fail as they would without it (as for the address sanitizer). Programs that a test
/// starts inherit them. The sanitizers split their options at spaces, so the path is quoted.
extern "C" {
const char* kThreadSanitizerOptions =
    "suppressions=\"" PANELVIA_SOURCE_DIR "/tests/support/thread_sanitizer.supp\" allocator_may_return_null=1";
}

extern "C" const char* __tsan_default_options() {
    return kThreadSanitizerOptions;
}

extern "C" const char* __ubsan_default_options() {
    return "print_stacktrace=1";
}
