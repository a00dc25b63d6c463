#include "portable/pico/pico_helper.h"
#include "portable/pico/pico_pac_child.h"

// Where the build put the runner, for programs elsewhere in the build tree.
#ifndef PICO_PAC_RUNNER
#define PICO_PAC_RUNNER ""
#endif

std::string pico_pac_runner() {
    return pico_helper_find(pico_pac_runner_name, PICO_PAC_RUNNER);
}
