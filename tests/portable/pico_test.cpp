#include <gtest/gtest.h>

#include <mutex>
#include <thread>

#include "portable/nano/debug.h"
#include "portable/pico/pico_globals.h"
#include "portable/pico/pico_log.h"
#include "portable/pico/pico_module.h"
#include "portable/pico/pico_string.h"
#include "portable/pico/pico_utf8.h"

NANO_DEBUG_CHANNEL("tests")

namespace {

TEST(Pico, StaysUpUntilTheLastShutDown) {
    EXPECT_EQ(pico_initialize(), 2);  // The debug channel holds the first.
    pico_shutdown();
    EXPECT_EQ(pico_global_mutexes[0]._version, pico_version);
    EXPECT_GE(nano::timer::absolute(), nano::debug::_timer.marked());
    EXPECT_EQ(pico_time_ms(pico_time_resolution() * 3), 3000u);
    EXPECT_EQ(pico_time_us(pico_time_resolution()), 1000000u);
}

TEST(Pico, MutexIsRecursiveAndDeadAfterDestroy) {
    nano::mutex mutex;
    const std::scoped_lock outer(mutex);
    const std::scoped_lock inner(mutex);
    std::thread([&] { EXPECT_FALSE(mutex.try_lock()); }).join();

    pico_mutex dead;
    pico_mutex_create(&dead);
    pico_mutex_destroy(&dead);
    EXPECT_DEATH(pico_mutex_lock(&dead), "_version == pico_version");
}

TEST(Pico, StringsStayInsideTheirBuffers) {
    char text[4];
    EXPECT_EQ(pico_strcpy(text, sizeof text, "ab"), text + 3);
    EXPECT_EQ(pico_strncpy(text, sizeof text, "abcdef", 2), text + 2);
    EXPECT_STREQ(pico_strcat(text, sizeof text, "xyz"), "abx");
    EXPECT_STREQ(pico_strpath(text, sizeof text, "a", "b"), "a/b");
    EXPECT_STREQ(pico_strpath(text, sizeof text, "", "b"), "b");
    EXPECT_EQ(pico_sprintf(text, sizeof text, "%d", 123), 3);
    EXPECT_EQ(pico_sprintf(text, sizeof text, "%d", 1234), 0);
    EXPECT_STREQ(text, "");
}

TEST(Pico, DecodesUtf8AndReplacesMalformedSequences) {
    const std::pair<const char*, std::wstring> cases[] = {
        {"aé€\U0001F600", L"aé€\U0001F600"}, {"\xC0\x80", L"\uFFFD"},   {"\xED\xA0\x80", L"\uFFFD"},
        {"\xEF\xBF\xBE", L"\uFFFD"},         {"\xE2\x82z", L"\uFFFDz"}, {"a\x80z", L"a"},
    };
    for (const auto& [bytes, expected] : cases) {
        wchar_t wide[8];
        EXPECT_EQ(pico_utf8_to_wide(wide, std::size(wide), bytes), expected.size() + 1);
        EXPECT_EQ(wide, expected);
    }
    wchar_t small[3];
    EXPECT_EQ(pico_utf8_to_wide(small, std::size(small), "a€cd"), 5u);
    EXPECT_STREQ(small, L"a€");
    EXPECT_EQ(pico_utf8_to_wide(nullptr, 0, "a\xF0\x9F"), 3u);
}

TEST(Pico, EncodesOnlyWholeCharacters) {
    char bytes[16];
    EXPECT_EQ(pico_wide_to_utf8(bytes, sizeof bytes, L"aé€\U0001F600"), 11u);
    EXPECT_STREQ(bytes, "aé€\U0001F600");
    EXPECT_EQ(pico_wide_to_utf8(bytes, 3, L"€a"), 5u);
    EXPECT_STREQ(bytes, "");
}

TEST(Pico, LogsToTheCallbackAndToStandardError) {
    static std::string received;
    received.clear();  // for a run that repeats the tests in one process
    pico_log_register([](unsigned long, const char* message) { received += message; });
    pico_log_on();
    testing::internal::CaptureStderr();
    pico_log(pico_log_warning, "%c", 'w');
    pico_log(6, "x");
    pico_log(pico_log_info, "%512s", "too long");
    pico_log_off();
    pico_log_unregister();
    EXPECT_EQ(testing::internal::GetCapturedStderr(), "WARN/pico_log w\nINFO/pico_log \n");
    EXPECT_EQ(received, "wx");
}

TEST(Pico, LoadsModules) {
    EXPECT_EQ(pico_module_open("no-such-module.so"), nullptr);
    void* module = pico_module_open("libm.so.6");
    ASSERT_NE(module, nullptr);
    EXPECT_NE(pico_module_symbol(module, "cos"), nullptr);
    EXPECT_EQ(pico_module_symbol(module, "no_such_symbol"), nullptr);
    pico_module_close(module);
}

}  // namespace
