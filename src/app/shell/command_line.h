#pragma once

#include "base/text/qk_string_list.h"

/// The program's arguments, its own path first, and the output that they ask for: to the terminal, to a log, or none.
class CommandLineBase {
public:
    CommandLineBase() = default;
    explicit CommandLineBase(const QK_StringList& arguments) : fArguments(arguments) {}

    /// Empty when out of range.
    QK_String Argument(int index) const { return fArguments[index]; }
    int NumArguments() const { return fArguments.Count(); }

    /// False when the text could not be written where it goes; quiet output always succeeds.
    bool Log(const char* text) const;
    /// Puts `argument` in place of the "%s" of `format`, reports that on standard error and in the log, and returns
    /// the code.
    int Error(int code, const char* format, const char* argument) const;
    /// Waits for the user to press Enter.
    static void Pause();

protected:
    QK_String fLogPath;
    bool fVerbose = false;
    bool fQuiet = false;

private:
    bool AppendToLog(const char* text) const;

    QK_StringList fArguments;
};

/// Answers "-i" and "-info".
class CommandLineInfo : public CommandLineBase {
public:
    using CommandLineBase::CommandLineBase;

    /// What `Info` returns, and the program exits with, when the answer could not be written.
    static constexpr int kOutputFailed = 1;

    static bool IsRequested(const QK_StringList& arguments);

    // These two return 0.
    int ParseArguments();
    int ProcessAndValidateArguments() { return 0; }
    /// 0, or kOutputFailed.
    int Info();
};
