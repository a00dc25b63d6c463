/*
 * Converts between places in the script manager's tool list and message codes, where a code is
 * Msg::FirstTool plus the place.
 */
#include "app/view/listed_tools.h"

#include "app/app_host.h"
#include "app/messages.h"
#include "app/tools/script_interface.h"
#include "app/tools/script_manager.h"
#include "app/tools/tool_script.h"

std::vector<ListedTool> ListedTools() {
    std::vector<ListedTool> tools;
    const ScriptManager* scripts = AppHost::Current().Scripts();
    for (int index = 0; scripts && index < scripts->CountTools(); ++index) {
        // Spacers are skipped but still counted, so a tool after one keeps the code of its own
        // place.
        if (ToolScript* tool = ToolForCode(Msg::FirstTool + index))
            tools.push_back({Msg::FirstTool + index, tool});
    }
    return tools;
}

ToolScript* ToolForCode(int code) {
    const ScriptManager* scripts = AppHost::Current().Scripts();
    return scripts && code >= Msg::FirstTool && code <= Msg::LastTool ? scripts->Tool(code - Msg::FirstTool) : nullptr;
}
