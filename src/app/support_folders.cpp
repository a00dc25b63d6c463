/*
 * Finds support folders, either the program's own or the user's.
 */
#include "app/support_folders.h"

#include "engine/vexo_globals.h"
#include "gui/window/qk_app.h"

QK_Path BuiltInSupportFolder(const char* name) {
    const QK_Path folder = QK_App::ResourceDir().Child("Support");
    return name ? folder.Child(name) : folder;
}

QK_Path UserSupportFolder(const char* name) {
    const QK_Path& folder = VexoGlobals::EditableFilesDir;
    // A name is not joined to an empty folder, so the result stays empty for callers to test.
    return name && !folder.IsEmpty() ? folder.Child(name) : folder;
}
