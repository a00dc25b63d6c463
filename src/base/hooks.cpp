/*
 * Sends error reports to the installed handler, or to standard error with a plain prefix when
 * there is none.
 */
#include "base/hooks.h"

#include <cstdio>
#include <string>

#include "base/util/hook.h"

namespace {

Hook<ReportHandler> gWriteErrorHook;
Hook<ReportHandler> gScriptErrorHook;

void Report(const Hook<ReportHandler>& hook, const char* plainPrefix, const char* text) {
    // A null text is reported as an empty one, so that neither the handler nor fprintf is given
    // null.
    if (!text)
        text = "";
    if (const ReportHandler handler = hook.Get())
        handler(text);
    else
        std::fprintf(stderr, "%s%s\n", plainPrefix, text);
}

}  // namespace

ReportHandler SetWriteErrorHandler(ReportHandler handler) {
    return gWriteErrorHook.Set(std::move(handler));
}

void ReportWriteError(const char* path) {
    Report(gWriteErrorHook, "Error saving file: ", path);
}

ReportHandler SetScriptErrorHandler(ReportHandler handler) {
    return gScriptErrorHook.Set(std::move(handler));
}

void PrintScriptError(const char* text) {
    Report(gScriptErrorHook, "", text);
}

// The argument must not be null, since a std::string is built from it.
void PrintOutOfRange(const char* classAndOperation) {
    PrintScriptError((std::string(classAndOperation) + " - out of range").c_str());
}
