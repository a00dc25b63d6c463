#pragma once

#include <functional>

#include "app/commands/command.h"
#include "base/text/qk_string.h"

// The one table behind the menus, the default shortcuts, and the message handling of the main layer and the window.

/// The menu bar: a submenu row for each menu. The last is the Debug menu.
CommandList MenuCommands();
/// Visits every row that has a code: the menus' from top to bottom, and then those that are in no menu.
void ForEachCommand(const std::function<void(const Command&)>& visit);
/// Null when the receiver has no handler for the code.
const Command* FindCommand(int code, Receiver receiver);
/// Runs the message's command for the current AppHost. False when it is not one of the receiver's.
bool RunCommand(Receiver receiver, QK_Message& message);
/// The command's name in shortcut files; empty when it cannot have a key.
QK_String ActionKeyOf(const Command& command);

// The table's sections, each defined beside its handlers or in a file of its menu's name.

CommandList FileMenuCommands();
CommandList EditMenuCommands();
CommandList ArrangeMenuCommands();
CommandList PanelMenuCommands();
CommandList ImagesMenuCommands();
CommandList ShareMenuCommands();
CommandList ViewMenuCommands();
CommandList WindowMenuCommands();
CommandList HelpMenuCommands();
CommandList DebugMenuCommands();
/// In no menu. A row that has a label is an action to which the user can give a key.
CommandList MainLayerCommands();
CommandList MainWindowCommands();
CommandList ImportCommands();

// The main layer's handlers for items of the Window and Help menus.
void ShowLayerSettings(CommandContext& context);
void EditKeyBindings(CommandContext& context);
