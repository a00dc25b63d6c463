// panelvia-proxy-script: runs one proxy auto-configuration script for the program, which starts it afresh for each
// lookup and speaks to it over the socket it is given (see pico_pac_child.h). Started any other way, it ends at once.

#include <string>

#include "portable/pico/pico_pac.h"
#include "portable/pico/pico_pac_child.h"

int main() {
    std::string script, url, host;
    for (std::string* field : {&script, &url, &host})
        if (!pico_helper_read_field(pico_pac_runner_socket, pico_pac_max_script, field))
            return 1;
    pico_pac_child(pico_pac_runner_socket, script, url, host);
}
