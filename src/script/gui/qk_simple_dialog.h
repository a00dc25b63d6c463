#pragma once

#include "gui/widgets/qk_dialog.h"

class QK_Lua;
struct lua_State;

/// A dialog that a script fills with widgets. It calls the methods "UpdateWidgets", "HandleMessage", "OnValidate" and
/// "OnOK" of its own Lua value, where that has them.
class QK_SimpleDialog : public QK_Dialog {
public:
    explicit QK_SimpleDialog(const char* title);
    ~QK_SimpleDialog() override;

    /// Pops the script's object into the global through which the dialog finds it.
    void SetState(lua_State* state);
    /// The host is going away: its dialogs carry on without their scripts.
    static void ForgetHost(const QK_Lua* host);

    QK_LayoutView* GetLayout() { return fLayout; }

    /// Adds Cancel and OK first.
    int DoModal() override;
    void DoModeless(bool validateOnClose) override;
    void UpdateData(bool save) override;
    bool ValidateData() override;
    void HandleMessage(QK_Message* message) override;

private:
    bool PrepareCallback(const char* method);

    QK_Lua* fHost = nullptr;
    QK_String fGlobalName;
    QK_LayoutView* fLayout;
};
