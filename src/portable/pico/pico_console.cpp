/*
 * Reads single keys from standard input and passes the interrupt key to a callback. Creating a
 * console saves the terminal settings and the earlier SIGINT handler in it, and destroying it puts
 * them back. A signal handler gets no user pointer, so the callback and its pointer also sit in
 * file-wide variables, which hold those of the latest console created with a callback.
 */
#include <poll.h>
#include <signal.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_port.h"

struct pico_console {
    std::uint32_t _version;
    pico_console_callback _callback;
    void* _user;
    termios _saved;
    // False when standard input is no terminal, such as a pipe; raw mode is then skipped.
    bool _has_saved;
    bool _handles_interrupt;
    struct sigaction _previous;  // the interrupt key's handler before this console's
};

namespace {

// The signal handler's view of the console that receives the interrupt key.
volatile sig_atomic_t gHasInterruptTarget = 0;
pico_console_callback volatile gInterruptCallback = nullptr;
void* volatile gInterruptUser = nullptr;

// Runs inside the signal handler, so the callback may only do what is allowed there.
void OnInterrupt(int) {
    if (gHasInterruptTarget && gInterruptCallback)
        gInterruptCallback(gInterruptUser, 0);
}

}  // namespace

pico_console* pico_console_create(bool raw, pico_console_callback callback, void* user) {
    auto* console = static_cast<pico_console*>(pico_memory_alloc(sizeof(pico_console)));
    if (!console)
        return nullptr;
    *console = {};
    console->_version = pico_version;
    console->_callback = callback;
    console->_user = user;
    console->_has_saved = tcgetattr(STDIN_FILENO, &console->_saved) == 0;
    if (raw && console->_has_saved) {
        termios settings = console->_saved;
        // Keys arrive without waiting for Enter and are not shown. ISIG is left as it was, so raw
        // mode does not itself turn off the interrupt key.
        settings.c_lflag &= ~tcflag_t(ICANON | ECHO);
        settings.c_cc[VMIN] = 1;
        settings.c_cc[VTIME] = 0;
        tcsetattr(STDIN_FILENO, TCSANOW, &settings);
    }
    if (callback) {
        // The flag is down while the pair changes, so the handler can't join a new callback to an
        // old user pointer.
        gHasInterruptTarget = 0;
        gInterruptCallback = callback;
        gInterruptUser = user;
        gHasInterruptTarget = 1;
        struct sigaction action = {};
        action.sa_handler = OnInterrupt;
        sigemptyset(&action.sa_mask);
        console->_handles_interrupt = sigaction(SIGINT, &action, &console->_previous) == 0;
    }
    return console;
}

bool pico_console_read(pico_console* console, char* key, bool blocking) {
    PICO_ASSERT(console);
    PICO_ASSERT(console->_version == pico_version);
    if (!blocking) {
        pollfd input = {STDIN_FILENO, POLLIN, 0};
        // End of input also counts as ready; the read below then returns 0 and the result is
        // false.
        if (poll(&input, 1, 0) <= 0)
            return false;
    }
    ssize_t got;
    // The handler is installed without SA_RESTART, so the interrupt key breaks off a blocking
    // read, which is started again here.
    do {
        got = read(STDIN_FILENO, key, 1);
    } while (got < 0 && errno == EINTR);
    return got == 1;
}

void pico_console_destroy(pico_console* console) {
    if (!console)
        return;
    PICO_ASSERT(console->_version == pico_version);
    if (console->_has_saved)
        tcsetattr(STDIN_FILENO, TCSANOW, &console->_saved);
    // A later interrupt key must not call into a console that is gone.
    if (console->_handles_interrupt) {
        sigaction(SIGINT, &console->_previous, nullptr);
        if (gInterruptCallback == console->_callback && gInterruptUser == console->_user) {
            gHasInterruptTarget = 0;
            gInterruptCallback = nullptr;
            gInterruptUser = nullptr;
        }
    }
    console->_version = 0;
    pico_memory_free(console);
}

// Copies at most size - 1 bytes and ends with a zero: "hello" into 4 bytes gives "hel". Null text
// gives an empty one, and each byte beyond ASCII becomes a question mark.
char* GetCString(const char* text, char* buffer, std::size_t size) {
    PICO_ASSERT(buffer && size);
    std::size_t i = 0;
    for (; text && text[i] && i + 1 < size; ++i)
        buffer[i] = static_cast<unsigned char>(text[i]) < 0x80 ? text[i] : '?';
    buffer[i] = 0;
    return buffer;
}
