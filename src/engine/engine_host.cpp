/*
 * Calls to the host go through Current, which gives the installed one or a built-in default; a
 * derived host inherits the answers below for whatever it does not override.
 */
#include "engine/engine_host.h"

#include "base/text/local_time.h"

#include <atomic>

namespace {

// Null stands for the default host. Nothing here deletes the pointer, so a host must outlive its
// installation.
std::atomic<EngineHost*> gInstalledHost = nullptr;

}  // namespace

EngineHost& EngineHost::Current() {
    static EngineHost defaultHost;
    // Read just once: with a second read, an Install(nullptr) on another thread could come between
    // the test and the dereference.
    EngineHost* installed = gInstalledHost;
    return installed ? *installed : defaultHost;
}

EngineHost* EngineHost::Install(EngineHost* host) {
    // The swap is one atomic step, and a null that comes back can be passed in again to restore
    // the default.
    return gInstalledHost.exchange(host);
}

int EngineHost::Alert(EngineAlert& alert) {
    // Searches from the end for a button with text: {"Yes", "No", null} gives 1, and no buttons at
    // all gives 0.
    int button = EngineAlert::kMaxButtons - 1;
    while (button > 0 && !alert.fButtons[button])
        --button;
    return button;
}

QK_String EngineHost::ChooseFile(const char*, const char*, const char*, const char*) {
    return {};
}

QK_String EngineHost::SupportFolder(const char*) {
    return {};
}

QK_BaseImage* EngineHost::ResourceImage(const char*) {
    return nullptr;
}

std::shared_ptr<QK_Cursor> EngineHost::MakeCursor(const char*, QK_Point) {
    return nullptr;
}

bool EngineHost::CursorsDisabled() {
    return false;
}

// The value is dropped, so CursorsDisabled still answers false afterwards.
void EngineHost::SetCursorsDisabled(bool) {}

void EngineHost::EditShapeStyle(M_ShapeStyle&, rgb_color, rgb_color, float, QK_Wnd*, VexoDoc*) {}

QK_String EngineHost::LongDateTime() {
    return LocalTimeText("%B %d, %Y %H:%M:%S %Z");
}

bool EngineHost::ReadCredential(const char*, QK_String&) {
    return false;
}

bool EngineHost::WriteCredential(const char*, const char*) {
    return false;
}

QK_Font* EngineHost::BoldLargeFont() {
    return nullptr;
}

QK_Font* EngineHost::RegularSmallFont() {
    return nullptr;
}
