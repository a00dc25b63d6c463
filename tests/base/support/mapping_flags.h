#pragma once

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

/// The flags of the mapping that holds `address`, as /proc/self/smaps gives them (" hg" where huge pages were asked
/// for, " nh" where they were refused); empty when none does.
inline std::string MappingFlags(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto wanted = reinterpret_cast<uintptr_t>(address);
    bool inside = false;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            inside = start <= wanted && wanted < end;
        } else if (inside && line.rfind("VmFlags:", 0) == 0) {
            return line;
        }
    }
    return {};
}

/// Whether the kernel gives huge pages only where they are asked for, as it may not to every process.
inline bool HugePagesOnlyWhereAsked() {
    std::string modes;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), modes);
    return modes.find("[madvise]") != std::string::npos;
}
