/*
 * Runs a serial line through termios: opening saves the device's settings and applies raw ones,
 * and closing puts the saved ones back. Reads take what is waiting, while writes block until the
 * bytes are accepted. A failed read or write marks the port as not open but keeps its descriptor,
 * so pico_port_close must still run to restore and release the device. Failures of system calls
 * mostly leave their errno in the port, where pico_port_error finds it.
 */
#include "portable/pico/pico_port.h"

#include <fcntl.h>
#include <sys/ioctl.h>
#include <termios.h>
#include <unistd.h>

#include <cerrno>

#include "portable/pico/pico_assert.h"
#include "portable/pico/pico_core.h"
#include "portable/pico/pico_handle.h"

// `_fd` is -1 while no device is held. `_open` can be false with a valid `_fd` after a failed read
// or write, and `_saved` has meaning only while `_fd` is valid.
struct pico_port {
    std::uint32_t _version;
    int _fd;
    termios _saved;
    bool _open;
    int _error;
};

namespace {

using pico_detail::Live;

constexpr speed_t kOpeningSpeed = B19200;
constexpr int kStallsAllowed = 3;

struct Speed {
    std::uint32_t baud;
    speed_t code;
};

constexpr Speed kSpeeds[] = {{300, B300},       {1200, B1200},     {2400, B2400},     {4800, B4800},
                             {9600, B9600},     {19200, B19200},   {38400, B38400},   {57600, B57600},
                             {115200, B115200}, {230400, B230400}, {460800, B460800}, {921600, B921600}};

// Must come straight after the failed call, before another one can change errno.
bool Fail(pico_port* port) {
    port->_error = errno;
    return false;
}

// Leaves `code` untouched for a speed outside the table.
bool SpeedCode(std::uint32_t baud, speed_t* code) {
    for (const Speed& speed : kSpeeds)
        if (speed.baud == baud)
            return *code = speed.code, true;
    return false;
}

std::uint32_t Baud(speed_t code) {
    for (const Speed& speed : kSpeeds)
        if (speed.code == code)
            return speed.baud;
    return 0;
}

bool OpenOnce(pico_port* port, const char* path) {
    // O_NOCTTY keeps the device from becoming the process's controlling terminal. O_NONBLOCK lets
    // the open return without waiting for a carrier; the flag is cleared right after, so later
    // writes block.
    port->_fd = open(path, O_RDWR | O_NOCTTY | O_NONBLOCK | O_CLOEXEC);
    if (port->_fd < 0)
        return Fail(port);
    termios settings;
    // TIOCEXCL makes further ordinary opens of the device fail. The chain stops at the first
    // failure, whose errno is then still there for Fail.
    const bool ok = ioctl(port->_fd, TIOCEXCL) == 0 && fcntl(port->_fd, F_SETFL, 0) == 0 &&
                    tcgetattr(port->_fd, &port->_saved) == 0;
    if (ok) {
        settings = port->_saved;
        settings.c_iflag |= IGNPAR;
        // Bytes must pass as data: 0x0D is not turned into 0x0A, and 0x11 and 0x13 do not stop or
        // start the output. With ISIG off below, 0x03 raises no signal.
        settings.c_iflag &= ~tcflag_t(BRKINT | INPCK | ISTRIP | ICRNL | IXON | IXOFF);
        settings.c_oflag &= ~tcflag_t(OPOST);
        settings.c_cflag |= CREAD | CLOCAL;
        settings.c_lflag &= ~tcflag_t(ICANON | ECHO | ECHOE | ISIG);
        settings.c_cc[VMIN] = 0;  // reads give at once what is there
        settings.c_cc[VTIME] = 0;
        cfsetispeed(&settings, kOpeningSpeed);
        cfsetospeed(&settings, kOpeningSpeed);
    }
    if (!ok || tcsetattr(port->_fd, TCSANOW, &settings) != 0) {
        // Records the error before close, which may set errno itself.
        Fail(port);
        close(port->_fd);
        port->_fd = -1;
        return false;
    }
    port->_open = true;
    return true;
}

}  // namespace

pico_port* pico_port_create() {
    auto* port = static_cast<pico_port*>(pico_memory_alloc(sizeof(pico_port)));
    if (port) {
        *port = {};
        port->_fd = -1;
        port->_version = pico_version;
    }
    return port;
}

void pico_port_destroy(pico_port* port) {
    if (!port)
        return;
    pico_port_close(Live(port));
    port->_version = 0;
    pico_memory_free(port);
}

bool pico_port_open(pico_port* port, const char* path, int mode) {
    Live(port);
    PICO_ASSERT(path);
    PICO_ASSERT(mode >= 0 && mode <= 3);
    if (OpenOnce(port, path))
        return true;
    // When the second attempt fails too, its error replaces that of the first.
    return mode == pico_port_mode_retry && OpenOnce(port, path);
}

void pico_port_close(pico_port* port) {
    Live(port);
    // Tests the descriptor and not `_open`, so that a port which failed during a read or write is
    // still restored and closed.
    if (port->_fd < 0)
        return;
    tcsetattr(port->_fd, TCSANOW, &port->_saved);
    close(port->_fd);
    port->_fd = -1;
    port->_open = false;
    // A caller who wants the error of a failed read or write must fetch it before closing.
    port->_error = 0;
}

bool pico_port_is_open(pico_port* port) {
    return Live(port)->_open;
}

// False means either that nothing was waiting or that the read failed; pico_port_is_open tells the
// two apart. With a size of 10 and 4 bytes waiting, the first read gives 4, the next gives 0, and
// the zero byte goes to index 4.
bool pico_port_read(pico_port* port, void* buffer, std::size_t size, std::size_t* count) {
    Live(port);
    PICO_ASSERT(buffer && count);
    auto* bytes = static_cast<char*>(buffer);
    *count = 0;
    bytes[0] = 0;
    if (!port->_open)
        return false;
    while (*count < size) {
        const ssize_t got = read(port->_fd, bytes + *count, size - *count);
        if (got < 0 && errno == EINTR)
            continue;
        if (got < 0) {
            // Bytes gathered earlier in this call are dropped with the failure.
            Fail(port);
            port->_open = false;
            *count = 0;
            break;
        }
        // Zero bytes are no error here: the port stays open and what was gathered is returned.
        if (got == 0)
            break;
        *count += std::size_t(got);
    }
    bytes[*count] = 0;
    return *count > 0;
}

bool pico_port_write(pico_port* port, const void* data, std::size_t length) {
    Live(port);
    if (!port->_open)
        return false;
    auto* bytes = static_cast<const char*>(data);
    // A write may take only part of the data, so the loop goes on from where it stopped. Stalls
    // are counted over the whole call, and progress in between does not reset them.
    for (int stalls = 0; length && stalls < kStallsAllowed;) {
        const ssize_t put = write(port->_fd, bytes, length);
        if (put < 0 && errno == EINTR)
            continue;
        if (put < 0) {
            Fail(port);
            port->_open = false;
            return false;
        }
        if (put == 0)
            ++stalls;
        bytes += put;
        length -= std::size_t(put);
    }
    return length == 0;
}

std::size_t pico_port_bytes(pico_port* port) {
    Live(port);
    int waiting = 0;
    if (!port->_open || ioctl(port->_fd, FIONREAD, &waiting) != 0)
        return 0;
    return std::size_t(waiting);
}

bool pico_port_flush(pico_port* port, int selector) {
    Live(port);
    if (!port->_open)
        return false;
    // A selector other than the first two discards both directions.
    tcflush(port->_fd, selector == pico_port_flush_received ? TCIFLUSH
                       : selector == pico_port_flush_unsent ? TCOFLUSH
                                                            : TCIOFLUSH);
    return true;
}

bool pico_port_set(pico_port* port, int line, bool on) {
    Live(port);
    PICO_ASSERT(line == pico_port_dtr);
    const int bits = TIOCM_DTR;
    // Sets or clears just the given bit, leaving the other modem lines as they are.
    if (port->_open)
        ioctl(port->_fd, on ? TIOCMBIS : TIOCMBIC, &bits);
    return true;
}

// Works in two steps: speed and format first, then flow control. If the second step fails, the
// first stays in force.
bool pico_port_format_set(pico_port* port, std::uint32_t speed, int format, int flow) {
    Live(port);
    if (!port->_open)
        return false;
    termios settings;
    if (tcgetattr(port->_fd, &settings) != 0)
        return Fail(port);
    // The current speed is the default, which a speed of 0 leaves in place.
    speed_t code = cfgetispeed(&settings);
    if (speed && !SpeedCode(speed, &code)) {
        // No system call has failed at this point, so the error code is set by hand.
        port->_error = EINVAL;
        return false;
    }
    cfsetispeed(&settings, code);
    cfsetospeed(&settings, code);
    if (format >= pico_port_8n1 && format <= pico_port_7o1) {
        // The old size, parity and stop bits go first, as the new ones are only added. Parity
        // without PARODD is even, which makes 7e1 the case that needs no further flag.
        settings.c_cflag &= ~tcflag_t(CSTOPB | PARENB | PARODD | CSIZE);
        settings.c_cflag |= format == pico_port_8n1 ? CS8 : CS7 | PARENB;
        if (format == pico_port_7o1)
            settings.c_cflag |= PARODD;
    }
    if (tcsetattr(port->_fd, TCSANOW, &settings) != 0)
        return Fail(port);
    if (flow == pico_port_keep_flow)
        return true;
    // Settings are read back because tcsetattr reports success even if only some of the changes
    // were made.
    if (flow < pico_port_keep_flow || flow > pico_port_hardware_flow || tcgetattr(port->_fd, &settings) != 0)
        return false;
    settings.c_cflag &= ~tcflag_t(CRTSCTS);
    settings.c_iflag &= ~tcflag_t(IXON | IXOFF);
    if (flow == pico_port_software_flow)
        settings.c_iflag |= IXON | IXOFF;
    else if (flow == pico_port_hardware_flow)
        settings.c_cflag |= CRTSCTS;
    return tcsetattr(port->_fd, TCSANOW, &settings) == 0 || Fail(port);
}

bool pico_port_format_get(pico_port* port, std::uint32_t* speed) {
    Live(port);
    termios settings;
    if (!port->_open || tcgetattr(port->_fd, &settings) != 0)
        return false;
    // A speed that the table lacks is reported as 0.
    if (speed)
        *speed = Baud(cfgetispeed(&settings));
    return true;
}

int pico_port_error(pico_port* port) {
    return Live(port)->_error;
}
