/*
 * Joins the sections of commands into one table, and finds, runs and names its rows. A message's
 * code and a receiver lead to a row, whose handler then gets a context built around that message.
 * The first match in visiting order wins, menus before the other sections, so the order matters
 * where codes overlap.
 */
#include "app/commands/command_table.h"

#include <string_view>

#include "base/message/qk_message.h"

namespace {

constexpr Command kMenus[] = {
    Command::Submenu("/Menus/File/File=File", FileMenuCommands),
    Command::Submenu("/Menus/Edit/Edit=Edit", EditMenuCommands),
    Command::Submenu("/Menus/Arrange/Arrange=Arrange", ArrangeMenuCommands),
    Command::Submenu("/Menus/Panel/Panel=Panel", PanelMenuCommands),
    Command::Submenu("/Menus/Images/Images=Images", ImagesMenuCommands),
    Command::Submenu("/Menus/Share/Share=Share", ShareMenuCommands),
    Command::Submenu("/Menus/View/View=View", ViewMenuCommands),
    Command::Submenu("/Menus/Window/Window=Window", WindowMenuCommands),
    Command::Submenu("/Menus/Help/Help=Help", HelpMenuCommands),
    Command::Submenu("/Menus/Debug/Debug=Debug", DebugMenuCommands),
};

void VisitRows(CommandList rows, const std::function<void(const Command&)>& visit) {
    for (const Command& row : rows) {
        if (row.fSubmenu)
            VisitRows(row.fSubmenu(), visit);
        else if (!row.IsSeparator())
            visit(row);
    }
}

}  // namespace

CommandList MenuCommands() {
    return kMenus;
}

void ForEachCommand(const std::function<void(const Command&)>& visit) {
    for (CommandList rows : {MenuCommands(), MainLayerCommands(), MainWindowCommands(), ImportCommands()})
        VisitRows(rows, visit);
}

// The pointer stays good after the visit only while each section is a span over an array that
// persists, not over a temporary.
const Command* FindCommand(int code, Receiver receiver) {
    const Command* found = nullptr;
    ForEachCommand([&](const Command& command) {
        if (!found && command.fReceiver == receiver && command.Handles(code))
            found = &command;
    });
    return found;
}

bool RunCommand(Receiver receiver, QK_Message& message) {
    const Command* command = FindCommand(message.fWhat, receiver);
    if (!command)
        return false;
    CommandContext context{AppHost::Current(), message};
    // Needs no null check, as Handles accepts only rows with a handler.
    command->fRun(context);
    return true;
}

QK_String ActionKeyOf(const Command& command) {
    if (command.fActionKey)
        return command.fActionKey;
    const std::string_view label = command.fLabel ? command.fLabel : "";
    // "/Menus/Edit/Undo=Undo" gives "/Menus/Edit/Undo"; a label without '=' is taken whole.
    return QK_String(label.substr(0, label.find('=')));
}
