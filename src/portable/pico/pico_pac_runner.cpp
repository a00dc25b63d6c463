#include <unistd.h>

#include <filesystem>
#include <string>
#include <system_error>

#include "portable/pico/pico_pac_child.h"

// The program is built beside panelvia, and installed beside it; test programs live one folder further down. Where
// the build put it comes last, for programs elsewhere in the build tree.
#ifndef PICO_PAC_RUNNER
#define PICO_PAC_RUNNER ""
#endif

namespace {

bool IsProgram(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string pico_pac_runner() {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path folder = self.parent_path();
        for (const std::filesystem::path& candidate :
             {folder / pico_pac_runner_name, folder.parent_path() / pico_pac_runner_name})
            if (IsProgram(candidate))
                return candidate;
    }
    const std::filesystem::path built = PICO_PAC_RUNNER;
    return !built.empty() && IsProgram(built) ? built.string() : std::string();
}
