#pragma once

#include <vector>

class ToolScript;

/// A tool of the script manager's list, with the message that picks it.
struct ListedTool {
    int fCode;
    ToolScript* fTool;
};

/// In list order, without the spacers and without those for which there are no codes left.
std::vector<ListedTool> ListedTools();
/// Null when the code is not that of a tool.
ToolScript* ToolForCode(int code);
