#pragma once

#include <sys/prctl.h>

#include <cstdint>
#include <fstream>
#include <sstream>
#include <string>

/// The mapping that holds an address, as /proc/self/smaps gives it; both empty when none does.
struct MappingLines {
    std::string fRange;  ///< Its first line: addresses, access, offset, device, inode and name ("[heap]").
    std::string fFlags;  ///< Its "VmFlags:" line.
};

inline MappingLines MappingOf(const void* address) {
    std::ifstream smaps("/proc/self/smaps");
    const auto wanted = reinterpret_cast<uintptr_t>(address);
    std::string found;
    for (std::string line; std::getline(smaps, line);) {
        uintptr_t start = 0, end = 0;
        char dash = 0;
        std::istringstream range(line);
        if (range >> std::hex >> start >> dash >> end && dash == '-') {
            found = start <= wanted && wanted < end ? line : "";
        } else if (!found.empty() && line.rfind("VmFlags:", 0) == 0) {
            return {found, line};
        }
    }
    return {};
}

/// The flags of the mapping that holds `address` (" hg" where huge pages were asked for, " nh" where they were
/// refused); empty when none does.
inline std::string MappingFlags(const void* address) {
    return MappingOf(address).fFlags;
}

/// The kernel's mode of giving huge pages, "always", "madvise" or "never"; empty where it has none.
inline std::string HugePageMode() {
    std::string modes;
    std::getline(std::ifstream("/sys/kernel/mm/transparent_hugepage/enabled"), modes);
    const size_t open = modes.find('['), close = modes.find(']');
    return open < close && close != std::string::npos ? modes.substr(open + 1, close - open - 1) : std::string();
}

/// Whether a block that asks for huge pages gets them while an encoder is open: where the kernel gives them only where
/// asked, or gives them unasked and can be told to give them to this process only where asked (which this tries, where
/// the process is not kept from them already, and undoes).
inline bool HugePagesWhereAskedWhileEncoding() {
    constexpr int kOnlyWhereAsked = 1 << 1;  // Beside PR_SET_THP_DISABLE's 1, from Linux 6.18 on.
    const std::string mode = HugePageMode();
    if (mode == "madvise")
        return true;
    if (mode != "always" || prctl(PR_GET_THP_DISABLE, 0, 0, 0, 0) != 0 ||
        prctl(PR_SET_THP_DISABLE, 1, kOnlyWhereAsked, 0, 0) != 0)
        return false;
    prctl(PR_SET_THP_DISABLE, 0, 0, 0, 0);
    return true;
}
