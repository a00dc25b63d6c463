#include "app/shell/kept_settings.h"

#include "engine/vexo_globals.h"
#include "gui/window/qk_app.h"

void KeepSettingsNow() {
    QK_App* app = QK_App::gApp;
    if (!app)
        return;
    VexoGlobals::SaveGlobals(app->Prefs());
    app->SavePrefs();
}
