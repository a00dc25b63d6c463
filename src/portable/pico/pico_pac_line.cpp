#include <sys/socket.h>

#include <cerrno>
#include <string>

#include "portable/pico/pico_pac_child.h"

bool pico_pac_send_line(int socket, std::string_view text) {
    std::string line(text);
    line += '\n';
    for (std::size_t sent = 0; sent < line.size();) {
        const ssize_t n = send(socket, line.data() + sent, line.size() - sent, MSG_NOSIGNAL);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        sent += std::size_t(n);
    }
    return true;
}
