/*
 * Hands the file to the desktop and turns the reason it reports back into an alert.
 */
#include "app/shell/desktop_opening.h"

#include "app/shell/alerts.h"
#include "gui/window/qk_app.h"

void OpenOnTheDesktop(const QK_Path& file) {
    // The callback keeps its own copy of the path, so it does not need the caller's to live on.
    QK_App::LaunchFile(file, [file](const QK_String& why) {
        QK_String headline = AppString("/Alerts/Opening/NotOpened=Nothing opened \"%s\".");
        headline.ReplaceString("%s", file.Name());
        Warn(headline, why, file);
    });
}
