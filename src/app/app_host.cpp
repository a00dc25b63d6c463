/*
 * Holds the installed host, stands in a host that does nothing when there is none, and wraps
 * message codes for the virtual senders.
 */
#include "app/app_host.h"

#include <utility>

#include "base/message/qk_message.h"

namespace {

AppHost* gInstalledHost = nullptr;

}  // namespace

AppHost& AppHost::Current() {
    static AppHost windowless;
    return gInstalledHost ? *gInstalledHost : windowless;
}

AppHost* AppHost::Install(AppHost* host) {
    // ScopedAppHost puts back the host returned here, so nested scopes must end in reverse order.
    return std::exchange(gInstalledHost, host);
}

void AppHost::Send(int code) {
    QK_Message message(code);
    SendToWindow(message);
}

void AppHost::Send(int code, const char* path) {
    QK_Message message(code);
    message.Set("path", path);
    SendToWindow(message);
}

void AppHost::SendToPane(int code) {
    QK_Message message(code);
    SendToMainLayer(message);
}
