#pragma once

#include "app/commands/command.h"
#include "app/messages.h"
#include "app/view/main_layer.h"

// For the rows of the command table that the main layer receives. Their handlers are only run by that layer.

inline MainLayer& MainLayerOf(CommandContext& context) {
    return *context.fHost.GetMainLayer();
}

/// A row with `handler`, for the main layer.
constexpr Command LayerCommand(int code, const char* label, Shortcut shortcut, CommandTest isEnabled,
                               CommandHandler handler, CommandTest isChecked = nullptr) {
    return Command{code, label, shortcut, isEnabled, handler, isChecked}.InMainLayer();
}

/// Playback lays the pages end to end, and nothing may be edited that way.
template <CommandHandler kHandler>
void Stopped(CommandContext& context) {
    if (context.fHost.IsPlaying())
        context.fHost.SendToPane(Msg::StopPlayback);
    kHandler(context);
}

// view_mode_commands.cpp
void ShowDirectorView(CommandContext& context);
void ShowCameraView(CommandContext& context);
void ShowPanelView(CommandContext& context);

// tool_commands.cpp
void RunMenuScript(CommandContext& context);
void RunOrPickTool(CommandContext& context);
void PassToolOption(CommandContext& context);
void ResetToolPrefs(CommandContext& context);
void CycleToolPanel(CommandContext& context);
void ReloadToolsAndBrushes(CommandContext& context);
