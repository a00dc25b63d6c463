#pragma once

#include <cstdlib>
#include <fstream>
#include <limits>
#include <string>

/// The peak of this process's own resident memory in MB, as the kernel keeps it for its pages, NaN when it cannot
/// be read. A program that this process starts has this process's peak counted in its own resource usage, since it
/// runs in this process's memory until it is loaded: its peak there means something only when it is larger.
inline double OwnPeakMegabytes() {
    std::ifstream status("/proc/self/status");
    for (std::string line; std::getline(status, line);) {
        if (line.starts_with("VmHWM:"))
            return double(std::atol(line.c_str() + 6)) / 1024;
    }
    return std::numeric_limits<double>::quiet_NaN();
}
