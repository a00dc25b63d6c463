/*
 * Joins text and line feed in one buffer, so one call sends both.
 */
#include <string>

#include "portable/pico/pico_pac_child.h"

bool pico_pac_send_line(int socket, std::string_view text, pico_deadline deadline) {
    std::string line(text);
    line += '\n';
    return pico_helper_send(socket, line.data(), line.size(), deadline);
}
