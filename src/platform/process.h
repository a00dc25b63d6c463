#pragma once

#include <array>
#include <functional>

/// Settings of the running process.
class Process {
public:
    /// Makes a write to a closed connection an error instead of the end of the process.
    static void IgnoreBrokenPipes();
    /// Has `request` run on the main thread when the user logs out or another program asks the process to end
    /// (SIGTERM, SIGHUP), or Ctrl+C in its terminal does (SIGINT), instead of ending it at once. A second such request
    /// ends the process at once, and so does one that comes while no event loop takes tasks. A signal that the process
    /// was started to ignore stays ignored. Set it once. `request` is given the signal's number.
    static void OnEndRequest(std::function<void(int signal)> request);
    /// Ends the process as the signal would have, had nobody asked for it, so that whoever started the program
    /// learns that it was ended by that signal and did not end of its own accord. What is written to the standard
    /// streams goes out first.
    [[noreturn]] static void EndAsSignalled(int signal);
    static void OpenSystemLog(const char* name);
    static void CloseSystemLog();
    /// Raising the priority needs rights that most users lack; nothing happens then.
    static void SetNiceness(int niceness);
    /// Major, minor and patch number of the operating system.
    static std::array<int, 3> SystemVersion();
};
