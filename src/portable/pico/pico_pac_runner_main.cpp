// panelvia-proxy-script: runs one proxy auto-configuration script for the program, which starts it afresh for each
// lookup and speaks to it over the socket it is given (see pico_pac_child.h). Started any other way, it ends at once.

#include <sys/socket.h>

#include <cerrno>
#include <cstddef>
#include <string>

#include "portable/pico/pico_pac.h"
#include "portable/pico/pico_pac_child.h"

namespace {

// More digits than a field's largest length needs.
constexpr std::size_t kMaxDigits = 9;

// Reads exactly the size of the text, false when the parent has gone first.
bool ReadExactly(int socket, std::string* text) {
    for (std::size_t got = 0; got < text->size();) {
        const ssize_t n = recv(socket, text->data() + got, text->size() - got, 0);
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            return false;
        got += std::size_t(n);
    }
    return true;
}

// One field of the request: its length, a line feed and its bytes. False when it is cut short or too long.
bool ReadField(int socket, std::string* field) {
    std::size_t length = 0;
    for (std::size_t digits = 0;; ++digits) {
        std::string c(1, '\0');
        if (!ReadExactly(socket, &c))
            return false;
        if (c[0] == '\n' && digits > 0)
            break;
        if (c[0] < '0' || c[0] > '9' || digits == kMaxDigits)
            return false;
        length = length * 10 + std::size_t(c[0] - '0');
    }
    if (length > pico_pac_max_script)
        return false;
    field->resize(length);
    return ReadExactly(socket, field);
}

}  // namespace

int main() {
    std::string script, url, host;
    if (!ReadField(pico_pac_runner_socket, &script) || !ReadField(pico_pac_runner_socket, &url) ||
        !ReadField(pico_pac_runner_socket, &host))
        return 1;
    pico_pac_child(pico_pac_runner_socket, script, url, host);
}
