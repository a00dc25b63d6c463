#pragma once

#include "app/tools/script.h"

/// A command script of the menu folders, which the main layer runs on Msg::FirstMenuScript plus its index.
class MenuScript : public Script {
public:
    explicit MenuScript(ScriptManager* manager);

    long Load(const char* tableName) override;
    long Run(ScriptInterface* scriptInterface);

    QK_String fLabel;
};
