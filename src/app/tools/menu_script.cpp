/*
 * Adds a menu label to the texts a script loads, and runs the script's "Run" function with the
 * layer check.
 */
#include "app/tools/menu_script.h"

#include "app/tools/script_call.h"

MenuScript::MenuScript(ScriptManager* manager) : Script(manager), fLabel("<No Label>") {}

long MenuScript::Load(const char* tableName) {
    Script::Load(tableName);
    // Comes after Script::Load, which sets the table name.
    AskText("UILabel", fLabel);
    return 0;
}

long MenuScript::Run(ScriptInterface* scriptInterface) {
    return CallAndCheckLayer("Run", scriptInterface);
}
