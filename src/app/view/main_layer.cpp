// Provisional: the main layer's sections of the command table are empty.

#include "app/view/main_layer.h"

#include "app/commands/command_table.h"
#include "app/messages.h"

namespace {

void Ignore(CommandContext&) {}

/// The main window hands these down, so they must not go back up to it.
constexpr Command kCommands[] = {
    Command::Unlisted(Msg::RefreshControls, Ignore).InMainLayer(),
    Command::Unlisted(Msg::FrameChanged, Ignore).InMainLayer(),
    Command::Unlisted(Msg::StopPlayback, Ignore).InMainLayer(),
    Command::Unlisted(Msg::NextFrame, Ignore).InMainLayer(),
    Command::Unlisted(MSG_PREFERENCES, Ignore).InMainLayer(),
    Command::Unlisted(Msg::FirstToolOption, Ignore).Through(Msg::LastToolOption).InMainLayer(),
};

}  // namespace

void MainLayer::HandleMessage(QK_Message* message) {
    if (!RunCommand(Receiver::MainLayer, *message))
        QK_Layer::HandleMessage(message);
}

CommandList EditMenuCommands() {
    return {};
}

CommandList ViewMenuCommands() {
    return {};
}

CommandList DebugMenuCommands() {
    return {};
}

CommandList MainLayerCommands() {
    return kCommands;
}

void ShowLayerSettings(CommandContext&) {}

void EditKeyBindings(CommandContext&) {}
