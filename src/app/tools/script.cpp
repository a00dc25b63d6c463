/*
 * Represents one script table: loads its descriptive texts, passes preferences to it and asks it
 * yes-or-no questions. Calls into the table go through Call and Ask, and Load records the table's
 * name before the first of them. CallAndCheckLayer is the path for commands that may change the
 * document, and it tells the application when the selection is no longer the same.
 */
#include "app/tools/script.h"

#include "app/app_host.h"
#include "app/messages.h"
#include "app/tools/script_call.h"
#include "app/tools/script_interface.h"
#include "engine/document/vexo_doc.h"
#include "engine/layer/base/vexo_layer.h"

namespace {

constexpr const char* kUnknownText = "???";

}  // namespace

Script::Script(ScriptManager* manager)
    : fName(kUnknownText),
      fVersion(kUnknownText),
      fDescription(kUnknownText),
      fCreator(kUnknownText),
      fManager(manager) {}

Script::~Script() = default;

void Script::AskText(const char* function, QK_String& text) {
    Ask(function, Then::Nothing, &text);
}

// Returns the script's own result. If the call fails or there is no interface, it returns early
// and sends no message.
long Script::CallAndCheckLayer(const char* function, ScriptInterface* scriptInterface) {
    // The layer may be gone after the call, and another may take its address: its UUID tells them apart.
    const VexoDoc* doc = scriptInterface ? scriptInterface->fDoc : nullptr;
    const VexoLayer* before = doc ? doc->SelLayer() : nullptr;
    // Copied before the call, because `before` may not be read afterwards; from then on it is only
    // compared as an address.
    const QK_String beforeUUID = before ? before->UUIDString() : QK_String();
    const long result = Call(function, Then::Collect, scriptInterface);
    if (result != QK_Lua::kSuccess || !scriptInterface)
        return result;
    // The script may have opened or closed a document: the test is of the one that is open now.
    scriptInterface->RefreshFromHost();
    doc = scriptInterface->fDoc;
    const VexoLayer* after = doc ? doc->SelLayer() : nullptr;
    // If a script deletes the selected layer and a new one lands at the same address, the pointers
    // match but the UUIDs differ, and the message is sent. With no layer before or after, only the
    // request for another document can trigger it.
    if (after != before || (after && after->UUIDString() != beforeUUID) || scriptInterface->AskedForAnotherDocument())
        AppHost::Current().Send(Msg::LayersChanged);
    return result;
}

long Script::Load(const char* tableName) {
    fTableName = tableName;
    AskText("Name", fName);
    AskText("Version", fVersion);
    AskText("Description", fDescription);
    AskText("Creator", fCreator);
    for (auto [function, text] : {std::pair{"BeginnerDescription", &fBeginnerDescription},
                                  std::pair{"BeginnerDisabledDescription", &fBeginnerDisabledDescription}}) {
        if (fManager->ObjectSupportsFunction(fTableName, function))
            AskText(function, *text);
        else
            *text = fDescription;
    }
    return 0;
}

void Script::LoadPrefs(ScriptPrefs* prefs) {
    Call("LoadPrefs", Then::Nothing, prefs);
}

void Script::SavePrefs(ScriptPrefs* prefs) {
    Call("SavePrefs", Then::Nothing, prefs);
}

void Script::ResetPrefs() {
    Call("ResetPrefs", Then::Nothing);
}

bool Script::IsEnabled(ScriptInterface* scriptInterface) {
    // The starting value is the answer if Ask writes nothing: enabled here, but not a beginner
    // script in IsBeginnerScript.
    bool enabled = true;
    Ask("IsEnabled", Then::Collect, &enabled, scriptInterface);
    return enabled;
}

bool Script::IsBeginnerScript() {
    bool beginner = false;
    Ask("IsBeginnerScript", Then::Collect, &beginner);
    return beginner;
}
