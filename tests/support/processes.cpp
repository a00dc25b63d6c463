/*
 * Gathers child processes from the kernel's per-thread lists, and keeps the allocator busy.
 */
#include "tests/support/processes.h"

#include <filesystem>
#include <fstream>
#include <memory>

std::vector<std::string> ChildProcesses() {
    std::vector<std::string> children;
    std::error_code error;
    // With `error` given, a folder that cannot be opened yields no entries instead of an
    // exception.
    for (const auto& task : std::filesystem::directory_iterator("/proc/self/task", error)) {
        std::ifstream list(task.path() / "children");
        for (std::string pid; list >> pid;)
            children.push_back(pid);
    }
    return children;
}

void KeepAllocating(std::stop_token stop) {
    while (!stop.stop_requested()) {
        std::vector<std::unique_ptr<char[]>> blocks;
        // Sizes go 16, 40, 76, 130 and on, below 65536.
        for (std::size_t size = 16; size < (1 << 16); size += size / 2 + 16)
            blocks.push_back(std::make_unique<char[]>(size));
    }
}
