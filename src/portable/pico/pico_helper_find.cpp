#include <unistd.h>

#include <filesystem>
#include <system_error>

#include "portable/pico/pico_helper.h"

namespace {

bool IsProgram(const std::filesystem::path& path) {
    std::error_code error;
    return std::filesystem::is_regular_file(path, error) && access(path.c_str(), X_OK) == 0;
}

}  // namespace

std::string pico_helper_find(const char* name, const char* built) {
    std::error_code error;
    const std::filesystem::path self = std::filesystem::read_symlink("/proc/self/exe", error);
    if (!error) {
        const std::filesystem::path folder = self.parent_path();
        for (const std::filesystem::path& candidate : {folder / name, folder.parent_path() / name})
            if (IsProgram(candidate))
                return candidate;
    }
    const std::filesystem::path where = built ? built : "";
    return !where.empty() && IsProgram(where) ? where.string() : std::string();
}
