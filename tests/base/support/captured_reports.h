#pragma once

#include <string>
#include <vector>

#include "base/hooks.h"

/// Collects the reports of one hook for as long as it lives: `CapturedReports errors(SetScriptErrorHandler);`
class CapturedReports {
public:
    explicit CapturedReports(ReportHandler (*setHandler)(ReportHandler))
        : fSetHandler(setHandler), fPrevious(setHandler([this](const char* text) { fLines.emplace_back(text); })) {}
    CapturedReports(const CapturedReports&) = delete;
    CapturedReports& operator=(const CapturedReports&) = delete;
    ~CapturedReports() { fSetHandler(fPrevious); }

    const std::vector<std::string>& Lines() const { return fLines; }

private:
    ReportHandler (*fSetHandler)(ReportHandler);
    std::vector<std::string> fLines;
    ReportHandler fPrevious;
};
