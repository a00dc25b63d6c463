#pragma once

#include <string>
#include <utility>
#include <vector>

#include "base/hooks.h"

/// Collects the lines that would go to the script console while it exists.
class ScriptErrorLog {
public:
    ScriptErrorLog() : fPrevious(SetScriptErrorHandler([this](const char* text) { fLines.emplace_back(text); })) {}
    ~ScriptErrorLog() { SetScriptErrorHandler(fPrevious); }
    ScriptErrorLog(const ScriptErrorLog&) = delete;
    ScriptErrorLog& operator=(const ScriptErrorLog&) = delete;

    /// The lines since the last call.
    std::vector<std::string> Take() { return std::exchange(fLines, {}); }

private:
    std::vector<std::string> fLines;
    ReportHandler fPrevious;
};
