/*
 * Connects a toolkit dialog to a Lua object through a global variable whose name contains the
 * dialog's number. SetState stores the object under that name, and the overridden dialog methods
 * look it up again through PrepareCallback for each call into the script. `fHost` is null until
 * SetState finds the owner of the state, and again after ForgetHost; callbacks are skipped then.
 * `gDialogs` gives out the numbers and lets ForgetHost reach the dialogs of one host.
 */
#include "script/gui/qk_simple_dialog.h"

#include <tolua.h>

#include <algorithm>

#include "base/message/qk_message.h"
#include "gui/widgets/qk_button.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_layout_view.h"
#include "script/host/qk_lua.h"

namespace {

constexpr int kButtonWidth = 64;

/// Codes that are the script's own, and mean nothing to the toolkit.
constexpr int kFirstScriptMessage = -10000;
constexpr int kLastScriptMessage = -9000;

/// The live dialogs. The one at index i has the number i + 1; null marks a free number.
std::vector<QK_SimpleDialog*> gDialogs;

int TakeLowestNumber(QK_SimpleDialog* dialog) {
    // Free numbers are used again before the list grows: with dialogs 1 and 3 open the next one
    // gets 2, and with 1 and 2 open it gets 3. No two live dialogs share a global name.
    auto place = std::ranges::find(gDialogs, nullptr);
    if (place == gDialogs.end())
        place = gDialogs.insert(place, nullptr);
    *place = dialog;
    return int(place - gDialogs.begin()) + 1;
}

}  // namespace

QK_SimpleDialog::QK_SimpleDialog(const char* title)
    : QK_Dialog(title, QK_Lua::GetActiveWindow()),
      fGlobalName(QK_String::StringWithFormat("QK_SimpleDialog%d", TakeLowestNumber(this))),
      fLayout(new QK_LayoutView(LAYOUT_COLUMN, DEFAULT_PADDING, {DEFAULT_PADDING, DEFAULT_PADDING})) {
    AddChild(fLayout);
}

QK_SimpleDialog::~QK_SimpleDialog() {
    // The global is cleared before the number is freed, because the next dialog to take the number
    // gets the same name.
    if (fHost)
        fHost->ClearGlobal(fGlobalName);
    *std::ranges::find(gDialogs, this) = nullptr;
}

void QK_SimpleDialog::SetState(lua_State* state) {
    fHost = QK_Lua::FindOwner(state);
    if (fHost)
        lua_setglobal(state, fGlobalName);
}

void QK_SimpleDialog::ForgetHost(const QK_Lua* host) {
    for (QK_SimpleDialog* dialog : gDialogs) {
        if (dialog && dialog->fHost == host)
            dialog->fHost = nullptr;
    }
}

int QK_SimpleDialog::DoModal() {
    auto* cancel = new QK_Button(QK_App::AppString("/Strings/Cancel=Cancel"), MSG_CANCEL, kButtonWidth);
    auto* ok = new QK_Button(QK_App::AppString("/Strings/OK=OK"), MSG_OK, kButtonWidth, true);
    // The row of buttons is added only now, so that it follows whatever the script has put into
    // the layout.
    fLayout->PushH(ALIGN_RIGHT);
    fLayout->AddChild(cancel);
    fLayout->AddChild(ok);
    fLayout->Pop();
    SetKeyButtons(ok, cancel);
    DoLayout();
    return QK_Dialog::DoModal();
}

void QK_SimpleDialog::DoModeless(bool validateOnClose) {
    DoLayout();
    QK_Dialog::DoModeless(validateOnClose);
}

bool QK_SimpleDialog::PrepareCallback(const char* method) {
    return fHost && fHost->PrepareToCallObject(fGlobalName, method) == QK_Lua::kSuccess;
}

void QK_SimpleDialog::UpdateData(bool save) {
    if (PrepareCallback(save ? "OnOK" : "UpdateWidgets"))
        fHost->CompleteCall();
}

bool QK_SimpleDialog::ValidateData() {
    // Stays true when there is no host or the call cannot be prepared, so a dialog without
    // "OnValidate" counts as valid.
    bool valid = true;
    if (PrepareCallback("OnValidate"))
        fHost->CompleteCall(&valid);
    return valid;
}

void QK_SimpleDialog::HandleMessage(QK_Message* message) {
    const int what = message->fWhat;
    if (what == 0)
        return;
    // The script may destroy the dialog while it handles the message, so members may be used after
    // the call only if this pointer still holds.
    const WeakPtr<QK_SimpleDialog> alive(this);
    if (PrepareCallback("HandleMessage")) {
        fHost->AddArgument(what);
        fHost->CompleteCall();
    }
    // Both ends of the range belong to the script: -10000 and -9000 stop here, while -10001 and
    // -8999 go on to the toolkit.
    if (alive && (what < kFirstScriptMessage || what > kLastScriptMessage))
        QK_Dialog::HandleMessage(message);
}
