#include "archive/nio/multi_input.h"

namespace nio {

size_t multi_input::_read(char* buffer, size_t n) {
    size_t done = 0;
    while (done < n) {
        size_t got = fSource ? fSource->read(buffer + done, n - done) : 0;
        done += got;
        if (got == 0 && !next())
            break;
    }
    fDelivered += done;
    return done;
}

}  // namespace nio
