#include <gtest/gtest.h>

#include <fcntl.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <csignal>
#include <cstdlib>
#include <string>

#include "portable/pico/pico_port.h"

namespace {

// A pseudo-terminal: the port opens its device end, the test plays the far end of the line.
class Serial : public testing::Test {
protected:
    Serial() {
        fLine = posix_openpt(O_RDWR | O_NOCTTY);
        EXPECT_GE(fLine, 0);
        grantpt(fLine);
        unlockpt(fLine);
        fDevice = ptsname(fLine);
    }
    ~Serial() override {
        pico_port_destroy(fPort);
        close(fLine);
    }

    std::string ReadLine(std::size_t count) {
        std::string text(count, 0);
        std::size_t got = 0;
        while (got < count) {
            const ssize_t n = read(fLine, text.data() + got, count - got);
            if (n <= 0)
                break;
            got += std::size_t(n);
        }
        text.resize(got);
        return text;
    }

    int fLine = -1;
    std::string fDevice;
    pico_port* fPort = pico_port_create();
};

TEST_F(Serial, OpensRawExclusivelyAndTransfers) {
    ASSERT_TRUE(pico_port_open(fPort, fDevice.c_str(), pico_port_mode_1));
    EXPECT_TRUE(pico_port_is_open(fPort));
    std::uint32_t speed = 0;
    EXPECT_TRUE(pico_port_format_get(fPort, &speed));
    EXPECT_EQ(speed, 19200u);
    if (geteuid() != 0) {  // root may open a claimed terminal all the same
        pico_port* second = pico_port_create();
        EXPECT_FALSE(pico_port_open(second, fDevice.c_str(), pico_port_mode_1));  // claimed by the first
        EXPECT_EQ(pico_port_error(second), EBUSY);
        pico_port_destroy(second);
    }

    char buffer[16];
    std::size_t count = 9;
    EXPECT_FALSE(pico_port_read(fPort, buffer, sizeof buffer - 1, &count));
    EXPECT_EQ(count, 0u);
    EXPECT_EQ(buffer[0], 0);

    EXPECT_TRUE(pico_port_write(fPort, "0123456789", 10));
    EXPECT_EQ(ReadLine(10), "0123456789");  // raw: no line-end translation on the way out
    ASSERT_EQ(write(fLine, "ab\rc", 4), 4);
    // Ten seconds at most, so that a port that never hears the bytes fails here rather than holding the run.
    for (int wait = 0; wait < 10000 && pico_port_bytes(fPort) < 4; ++wait)
        usleep(1000);
    ASSERT_GE(pico_port_bytes(fPort), 4u);
    EXPECT_TRUE(pico_port_read(fPort, buffer, sizeof buffer - 1, &count));
    EXPECT_EQ(std::string(buffer, count), "ab\rc");
    EXPECT_EQ(buffer[count], 0);
    EXPECT_TRUE(pico_port_flush(fPort, pico_port_flush_both));
    EXPECT_TRUE(pico_port_set(fPort, pico_port_dtr, true));
}

TEST_F(Serial, SetsSpeedFormatAndFlow) {
    ASSERT_TRUE(pico_port_open(fPort, fDevice.c_str(), pico_port_mode_retry));
    EXPECT_TRUE(pico_port_format_set(fPort, 9600, pico_port_8n1, pico_port_no_flow));
    termios settings;
    const int device = open(fDevice.c_str(), O_RDWR | O_NOCTTY);
    if (device >= 0) {  // the exclusive claim keeps others out unless root
        ASSERT_EQ(tcgetattr(device, &settings), 0);
        EXPECT_EQ(cfgetispeed(&settings), speed_t(B9600));
        EXPECT_EQ(settings.c_cflag & CSIZE, tcflag_t(CS8));
        EXPECT_EQ(settings.c_cflag & (PARENB | CSTOPB), 0u);
        close(device);
    }
    std::uint32_t speed = 0;
    EXPECT_TRUE(pico_port_format_get(fPort, &speed));
    EXPECT_EQ(speed, 9600u);
    EXPECT_FALSE(pico_port_format_set(fPort, 4800, pico_port_7e1, 4));  // an unknown flow, after the rest applied
    EXPECT_TRUE(pico_port_format_get(fPort, &speed));
    EXPECT_EQ(speed, 4800u);
    pico_port_close(fPort);
    EXPECT_FALSE(pico_port_flush(fPort, pico_port_flush_both));
    EXPECT_FALSE(pico_port_write(fPort, "x", 1));
}

TEST(SerialList, ListsOnlyDevicesWithADriver) {
    pico_port_find* find = pico_port_find_create();
    pico_port_entry entry;
    for (bool more = pico_port_find_first(find, &entry); more; more = pico_port_find_next(find, &entry))
        EXPECT_EQ(std::string(entry.path), std::string("/dev/") + entry.name);
    pico_port_find_destroy(find);
}

volatile std::sig_atomic_t gInterrupts = 0;
volatile std::sig_atomic_t gPreviousCalls = 0;

void CountInterrupt(void*, int) {
    gInterrupts = gInterrupts + 1;
}

void Previous(int) {
    gPreviousCalls = gPreviousCalls + 1;
}

TEST(Console, InterruptReachesTheConsoleOnlyWhileItLives) {
    // For a run that repeats the tests in one process.
    gInterrupts = 0;
    gPreviousCalls = 0;
    struct sigaction previous = {}, saved;
    previous.sa_handler = Previous;
    sigaction(SIGINT, &previous, &saved);
    pico_console* console = pico_console_create(false, CountInterrupt, nullptr);
    std::raise(SIGINT);
    EXPECT_EQ(gInterrupts, 1);
    EXPECT_EQ(gPreviousCalls, 0);
    pico_console_destroy(console);
    std::raise(SIGINT);  // the handler from before is back
    EXPECT_EQ(gInterrupts, 1);
    EXPECT_EQ(gPreviousCalls, 1);
    sigaction(SIGINT, &saved, nullptr);
}

TEST(Console, ReadsKeysWithoutWaiting) {
    int keys[2];
    ASSERT_EQ(pipe(keys), 0);
    const int input = dup(STDIN_FILENO);
    dup2(keys[0], STDIN_FILENO);
    pico_console* console = pico_console_create(true, nullptr, nullptr);
    char key = 0;
    EXPECT_FALSE(pico_console_read(console, &key, false));
    ASSERT_EQ(write(keys[1], "k", 1), 1);
    EXPECT_TRUE(pico_console_read(console, &key, false));
    EXPECT_EQ(key, 'k');
    close(keys[1]);
    EXPECT_FALSE(pico_console_read(console, &key, true));  // the input has ended
    pico_console_destroy(console);
    dup2(input, STDIN_FILENO);
    close(input);
    close(keys[0]);
    char text[8];
    EXPECT_STREQ(GetCString("a\xc3\xa9", text, sizeof text), "a??");
    EXPECT_STREQ(GetCString(nullptr, text, sizeof text), "");
}

}  // namespace
