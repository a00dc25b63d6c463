/*
 * Draws random bytes from the kernel and spells eight of them as a hexadecimal name, one digit for
 * each four bits.
 */
#include "archive/fs/random_name.h"

#include <sys/random.h>

#include <cerrno>
#include <cstdint>

#include "archive/basic/exception.h"

namespace fs {

void secure_random(void* bytes, size_t n) {
    auto* at = static_cast<unsigned char*>(bytes);
    while (n) {
        ssize_t got = getrandom(at, n, 0);
        // A call interrupted by a signal has delivered nothing, so it is repeated.
        if (got < 0 && errno == EINTR)
            continue;
        if (got <= 0)
            throw basic::hopeless_exception("the system's random source failed");
        at += got;
        n -= size_t(got);
    }
}

std::string random_name() {
    uint64_t value;
    secure_random(&value, sizeof value);
    static constexpr char kDigits[] = "0123456789abcdef";
    std::string name(16, '0');
    // Fills from the right, lowest four bits first: 0x1A ends the name in "1a" with zeros before
    // it.
    for (int i = 15; i >= 0; --i, value >>= 4)
        name[size_t(i)] = kDigits[value & 15];
    return name;
}

}  // namespace fs
