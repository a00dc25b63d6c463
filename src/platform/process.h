#pragma once

#include <array>

/// Settings of the running process.
class Process {
public:
    /// Makes a write to a closed connection an error instead of the end of the process.
    static void IgnoreBrokenPipes();
    static void OpenSystemLog(const char* name);
    static void CloseSystemLog();
    /// Raising the priority needs rights that most users lack; nothing happens then.
    static void SetNiceness(int niceness);
    /// Major, minor and patch number of the operating system.
    static std::array<int, 3> SystemVersion();
};
