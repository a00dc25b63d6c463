#pragma once

#include <string>
#include <vector>

/// How an outside program ended.
struct ProgramResult {
    int status = -1;           ///< Its exit status; -1 when it could not start or a signal ended it.
    std::string output;        ///< Its standard output. Standard error goes to the test's own.
    long peakKilobytes = 0;    ///< The most memory that it, or a program that it ran and waited for, held at once.
    double userSeconds = 0;    ///< Its processor time, with that of the programs that it waited for.
    double systemSeconds = 0;  ///< Of that, the kernel's.
};

/// Runs the program `arguments[0]`, found on the PATH, without a shell, and waits for it.
ProgramResult RunProgram(const std::vector<std::string>& arguments);

/// The words that run `arguments` as a fork of a small program of their own, which writes what the program took into
/// the file `report` once it has ended (`ReadMeasuredRun`). Started directly, a program has the peak memory of the
/// process that started it counted in its own, however little it took itself.
std::vector<std::string> MeasuredAlone(const std::vector<std::string>& arguments, const std::string& report);

/// What the report of `MeasuredAlone` says, with no output; a status of -1 when it says nothing.
ProgramResult ReadMeasuredRun(const std::string& report);

/// The words that run xdotool with `arguments` again until it succeeds, for twenty seconds at most. For searches that
/// wait (`search --sync`): a window of another program that closes while xdotool walks the window tree ends its search
/// with an X error ("BadWindow"), as windows of other tests come and go on a display that they share.
std::vector<std::string> XdotoolUntilItSucceeds(const std::vector<std::string>& arguments);

/// What a program printed, without the list of suppressions that the leak checker of a sanitizer build adds at its end.
std::string WithoutLeakCheckerReport(std::string output);

/// A Python 3 that can import `module`: the system's, whose packages the tests install, before any other on the PATH.
std::string PythonWith(const std::string& module);
