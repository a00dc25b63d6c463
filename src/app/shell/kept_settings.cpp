/*
 * Brings the engine's globals into the preferences before writing them over the file, and does
 * nothing without an application object.
 */
#include "app/shell/kept_settings.h"

#include "engine/vexo_globals.h"
#include "gui/window/qk_app.h"

void KeepSettingsNow() {
    if (QK_App* app = QK_App::gApp)
        KeepSettingsNow(app->ReadPrefsFile());
}

void KeepSettingsNow(const SettingsFileNow& onDisk) {
    QK_App* app = QK_App::gApp;
    if (!app)
        return;
    VexoGlobals::SaveGlobals(app->Prefs());
    app->SavePrefsOver(onDisk);
}
