/*
 * Implements the engine's host interface with the application's dialogs, images, scripts and
 * secret store. Alerts and file dialogs are passed to the main thread, and their answers come back
 * through captured locals. Images come from the application's cache on the main thread, and from a
 * separate map under a mutex on other threads. Most other methods simply forward to the
 * application's own services.
 */
#include "app/shell/app_engine_host.h"

#include <cstdio>

#include "app/commands/lock_check.h"
#include "app/dialogs/effects/style_dlog.h"
#include "app/shell/plix.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"
#include "base/thread/main_thread.h"
#include "engine/style/effects/described_effect.h"
#include "gui/widgets/qk_alert.h"
#include "gui/window/qk_cursor.h"
#include "media/image/qk_image_io.h"
#include "platform/secret_store.h"

namespace {

/// Takes the answer of a file dialog.
struct PathReceiver : QK_Handler {
    void HandleMessage(QK_Message* message) override { fPath = message->GetString("path"); }

    QK_String fPath;
};

/// A number of no button, which leaves Escape without an answer.
constexpr int kNoButton = -1;

QK_AlertInfo AlertInfoFor(const EngineAlert& alert) {
    // Indexed by the value of EngineAlert::Kind, so the order here must follow that enum.
    constexpr int kKinds[] = {ALERT_INFO, ALERT_WARNING, ALERT_QUESTION};
    QK_AlertInfo info;
    info.fKind = kKinds[static_cast<int>(alert.fKind)];
    info.fMessage = alert.fLines[0];
    info.fInformativeText = alert.fLines[1];
    info.fExtraText = alert.fLines[2];
    // Without a first label, the default of QK_AlertInfo stays in place.
    if (alert.fButtons[0])
        info.fButton1 = alert.fButtons[0];
    info.fButton2 = alert.fButtons[1];
    info.fButton3 = alert.fButtons[2];
    // If Escape may answer, it stands for button 3 when there are three buttons; otherwise the
    // field is 0.
    info.fCancelButton = !alert.fEscapeAnswers ? kNoButton : alert.fButtons[2] ? 3 : 0;
    info.fCheckBoxLabel = alert.fCheckBox;
    info.fCheckValue = alert.fChecked;
    return info;
}

QK_Path ImageFile(const char* name) {
    return QK_App::ResourceDir().Child(name) + ".png";
}

}  // namespace

int AppEngineHost::Alert(EngineAlert& alert) {
    // This answer stands when the program is ending and nothing can be shown.
    int button = EngineHost::Alert(alert);
    // A script run from the command line has nobody to press OK, and would never end: what it is told goes to
    // standard error. It is still asked its questions.
    if (QK_App::gApp && QK_App::gApp->IsUnattended() && alert.fKind != EngineAlert::Kind::Question) {
        QK_String text;
        // Joins the lines that have text with single spaces: "Disk full", null and "Try again"
        // become "Disk full Try again".
        for (const char* line : alert.fLines)
            text += line && *line ? QK_String(text.IsEmpty() ? "" : " ") + line : QK_String();
        std::fprintf(stderr, "%s\n", text.Buffer());
        return button;
    }
    // The lambda writes to a local and to the caller's alert by reference, so this depends on
    // RunOnMainThread returning only after it has run.
    RunOnMainThread([&] {
        QK_AlertInfo info = AlertInfoFor(alert);
        button = QK_DoAlert(nullptr, info);
        // Hands the final state of the check box back to the caller.
        alert.fChecked = info.fCheckValue;
    });
    return button;
}

QK_String AppEngineHost::ChooseFile(const char* title, const char* description, const char* filter,
                                    const char* startFolder) {
    // Lives on this stack, so the dialog has to deliver its answer before OpenFileDialog returns.
    // If no path arrives, the result is the empty string.
    PathReceiver receiver;
    RunOnMainThread(
        [&] { QK_App::OpenFileDialog(QK_App::ActiveWindow(), title, &receiver, 0, description, filter, startFolder); });
    return receiver.fPath;
}

QK_String AppEngineHost::SupportFolder(const char* subfolder) {
    return BuiltInSupportFolder(subfolder);
}

// Returns null when there is no such file. The caller gets a pointer into a cache and must not
// delete it.
QK_BaseImage* AppEngineHost::ResourceImage(const char* name) {
    if (!ImageFile(name).FileExists())
        return nullptr;
    if (QK_IsMainThread())
        return &QK_App::gApp->ResourceBaseImage(name);

    const std::lock_guard lock(fWorkerImagesMutex);
    // Creates an empty entry on first use. References into a std::map survive later insertions, so
    // the returned pointer stays valid after the lock is released.
    QK_BaseImage& image = fWorkerImages[name];
    // An image that failed to load stays invalid in the map, so the next request tries again.
    if (!image.IsValid())
        QK_ImageIo::LoadImage(ImageFile(name), &image);
    return image.IsValid() ? &image : nullptr;
}

QK_Font* AppEngineHost::BoldLargeFont() {
    return QK_App::gBoldLargeFont;
}

QK_Font* AppEngineHost::RegularSmallFont() {
    return QK_App::gRegularSmallFont;
}

std::shared_ptr<QK_Cursor> AppEngineHost::MakeCursor(const char* imageName, QK_Point hotSpot) {
    const QK_BaseImage* image = ResourceImage(imageName);
    // A missing image gives a null cursor.
    return image ? std::make_shared<QK_Cursor>(image->Image(), hotSpot.x, hotSpot.y) : nullptr;
}

bool AppEngineHost::CursorsDisabled() {
    return QK_App::gDisableCursors;
}

void AppEngineHost::SetCursorsDisabled(bool disabled) {
    QK_App::gDisableCursors = disabled;
}

void AppEngineHost::EditShapeStyle(M_ShapeStyle& effect, rgb_color color, rgb_color backColor, float lineWidth,
                                   QK_Wnd* owner, VexoDoc* doc) {
    // Only a DescribedEffect has this dialog; for other styles the call does nothing.
    if (auto* described = dynamic_cast<DescribedEffect*>(&effect))
        (new StyleDlog(owner, doc, {color, backColor, lineWidth}, *described))->DoModal();
}

bool AppEngineHost::RunLayerScript(VexoLayer& layer) {
    ScriptManager* scripts = Plix::GetScriptManager();
    // Without a script manager the answer is false and no script runs.
    return scripts && scripts->RunLayerScript(layer);
}

void AppEngineHost::ReportLockedLayer(VexoLayer& layer) {
    CheckIfLocked(&layer, true);
}

QK_String AppEngineHost::LongDateTime() {
    return QK_App::DateTimeString(QK_App::kLongDate | QK_App::kLongTime);
}

bool AppEngineHost::ReadCredential(const char* name, QK_String& secret) {
    const std::optional<std::string> stored = SecretStore::Load(name);
    // When nothing is stored, `secret` keeps the caller's value and the result is false.
    if (stored)
        secret = QK_String(*stored);
    return stored.has_value();
}

bool AppEngineHost::WriteCredential(const char* name, const char* secret) {
    // An empty secret means removal, and that path returns true. The pointer is read at once, so
    // it must not be null.
    if (*secret)
        return SecretStore::Save(name, secret);
    SecretStore::Remove(name);
    return true;
}
