#pragma once

#include <functional>

// Reports that the lower libraries make and the application shows. A handler runs on the thread that reports. Setting
// one returns the one before it; with none set, reports go to standard error. The third hook, the way to the main
// thread, is in base/thread/main_thread.h.

using ReportHandler = std::function<void(const char* text)>;

/// The handler is given the path of the file, and shows an alert made of the three texts below.
ReportHandler SetWriteErrorHandler(ReportHandler handler);
void ReportWriteError(const char* path);

constexpr const char* kWriteErrorMessage = "/Strings/SaveFileError1=Error saving file!";
constexpr const char* kWriteErrorDetail =
    "/Strings/SaveFileError2=Make sure the disk is not full or try saving somewhere else.";
constexpr const char* kWriteErrorButton = "/Strings/OK=OK";

/// The handler is given one line for the script console.
ReportHandler SetScriptErrorHandler(ReportHandler handler);
void PrintScriptError(const char* text);

/// Given "GroupLayer:Layer", prints "GroupLayer:Layer - out of range".
void PrintOutOfRange(const char* classAndOperation);

/// Whether 0 <= index < count. When it is not, prints as `PrintOutOfRange` does.
inline bool CheckIndex(long long index, long long count, const char* classAndOperation) {
    if (index >= 0 && index < count)
        return true;
    PrintOutOfRange(classAndOperation);
    return false;
}
