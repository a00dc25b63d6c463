#include <ctime>

#include "base/io/app_paths.h"
#include "base/util/uuid.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/dual_image.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"
#include "gui/window/toolkit_hooks.h"
#include "media/image/qk_image_io.h"
#include "platform/desktop.h"
#include "platform/native_window.h"
#include "platform/process.h"
#include "platform/user_settings.h"

namespace {

bool LoadPng(const QK_Path& folder, const QK_String& name, QK_BaseImage& image) {
    return !folder.IsEmpty() && QK_ImageIo::LoadImage(folder.Child(name + ".png"), &image, 0, true) == kResultOk;
}

bool LoadWithTwin(const QK_Path& folder, const QK_String& name, DualImage& image) {
    if (!LoadPng(folder, name, image))
        return false;
    if (folder.Child(name + "@2x.png").FileExists())
        LoadPng(folder, name + "@2x", image.fTwin);
    return true;
}

void DrawPlaceholder(QK_BaseImage& image) {
    constexpr int kSide = 32;
    image.Initialize(kSide, kSide, 32);
    image.Clear(QK_ColorOps::Black);
    QK_Graphics graphics(image);
    graphics.SetViewMode(VIEW_MODE_PIXEL);
    graphics.BeginDraw();
    graphics.SetColor(QK_ColorOps::Red);
    graphics.DrawLine(0, 0, kSide - 1, kSide - 1);
    graphics.DrawLine(0, kSide - 1, kSide - 1, 0);
}

UserSettings::Length LengthFrom(int flags, int shortFlag, int longFlag) {
    using enum UserSettings::Length;
    return flags & shortFlag ? kShort : flags & longFlag ? kLong : kNone;
}

}  // namespace

QK_BaseImage& QK_App::ResourceBaseImage(const char* name) {
    const QK_String key = name;
    std::unique_ptr<QK_BaseImage>& image = fResourceImages[key];
    if (image)
        return *image;
    auto* dual = new DualImage;
    image.reset(dual);
    const bool loaded =
        LoadWithTwin(ResourceDir(), key, *dual) ||
        (key.BeginsWith("ScriptResources") && LoadWithTwin(UserSupportFilesFolder("scripts"), key, *dual));
    if (!loaded) {
        DrawPlaceholder(*image);
        ShowWarning("Uh-oh, that ain't right...", "Missing resource image!", key);
    }
    return *image;
}

const QK_image* QK_App::ResourceImage(const char* name) {
    return ResourceBaseImage(name).Image();
}

std::unique_ptr<QK_Font> QK_App::GetFont(const char* fileName, int faceIndex) {
    return QK_Font::CreateFontByFileName(fileName, faceIndex);
}

void QK_App::LaunchFile(const char* path, std::function<void(const QK_String& why)> failed) {
    if (!path)
        return;
    if (!failed)
        return Desktop::OpenFile(path);
    Desktop::OpenFile(path, [failed = std::move(failed)](Desktop::OpenFailure failure) {
        switch (failure) {
            case Desktop::OpenFailure::kNoOpener:
                return failed(
                    AppString("/Alerts/Opening/NoOpener=The desktop's opener of files, xdg-open, could not "
                              "be started. Is it installed?"));
            case Desktop::OpenFailure::kNoProgram:
                return failed(AppString("/Alerts/Opening/NoProgram=No program is set to open files of this kind."));
            case Desktop::OpenFailure::kFailed:
                return failed(AppString("/Alerts/Opening/Failed=The program chosen to open it gave up."));
        }
    });
}

void QK_App::LaunchURL(const char* url) {
    if (url)
        Desktop::OpenAddress(url);
}

void QK_App::RevealItemAtPath(const char* path) {
    if (path)
        QK_RevealItemAtPath(path);
}

unsigned QK_App::CurrentModifierKeys() {
    const unsigned held = Desktop::Modifiers();
    return (held & MODIFIER_SHIFT ? kShiftKey : 0u) | (held & MODIFIER_CONTROL ? kControlKey : 0u) |
           (held & MODIFIER_OPTION ? kOptionKey : 0u);
}

void QK_App::InitSystemVersion() {
    const auto [major, minor, patch] = Process::SystemVersion();
    sOSMajorVersion = major;
    sOSMinorVersion = minor;
    sOSBugFixVersion = patch;
}

QK_String QK_App::UUID_String() {
    return generateUUID();
}

QK_Wnd* QK_App::ActiveWindow() {
    return QK_Wnd::PlatformWindowToQK_Wnd(NativeWindow::KeyWindow());
}

void QK_App::SetApplicationIcon(const char* name) {
    QK_BaseImage icon;
    if (!name)
        Desktop::SetIcon(nullptr);
    else if (LoadPng(ResourceDir(), name, icon))
        Desktop::SetIcon(icon);
}

void QK_App::SetProcessPriority(QK_ProcessPriority priority) {
    constexpr int kStep = 10;
    Process::SetNiceness(priority == kProcessPriorityLow ? kStep : priority == kProcessPriorityHigh ? -kStep : 0);
}

bool QK_App::GetHTTPProxySettingsFromOS(QK_Message& settings) {
    bool found = false;
    for (const QK_String scheme : {"http", "https"}) {
        if (const auto proxy = UserSettings::ProxyFor(scheme.Std())) {
            settings.Set(scheme + "ProxyHost", proxy->host.c_str());
            settings.Set(scheme + "ProxyPort", proxy->port);
            settings.Set(scheme + "ProxyEnabled", true);
            found = true;
        }
    }
    return found;
}

QK_String QK_App::DateTimeString(int flags, long seconds) {
    return UserSettings::FormatDateTime(seconds != 0 ? seconds : std::time(nullptr),
                                        LengthFrom(flags, kShortDate, kLongDate),
                                        LengthFrom(flags, kShortTime, kLongTime));
}
