#pragma once

#include <span>

#include "app/app_host.h"
#include "platform/input_codes.h"

/// What a command works on.
struct CommandContext {
    AppHost& fHost;
    QK_Message& fMessage;

    int Code() const;
    /// The message's "path"; null when it has none.
    const char* Path() const;
    /// Each is null when there is none.
    VexoDoc* Doc() const { return fHost.Doc(); }
    VexoLayer* SelLayer() const;
    VexoLayer* Page() const;
    VexoLayer* Panel() const;
    /// For the commands that the main window or its main layer receives.
    PlixWnd& MainWindow() const { return *fHost.MainWindow(); }
};

/// A command's default key.
struct Shortcut {
    int fKey = 0;             ///< An upper-case character or a KEY_ code; 0 for none.
    unsigned fModifiers = 0;  ///< MODIFIER_ bits.

    static constexpr Shortcut Command(int key) { return {key, MODIFIER_COMMAND}; }
    static constexpr Shortcut CommandShift(int key) { return {key, MODIFIER_COMMAND | MODIFIER_SHIFT}; }
    static constexpr Shortcut CommandOption(int key) { return {key, MODIFIER_COMMAND | MODIFIER_OPTION}; }
};

using CommandTest = bool (*)(AppHost& host);
using CommandHandler = void (*)(CommandContext& context);

/// Whose HandleMessage runs a command.
enum class Receiver { MainWindow, MainLayer };

/// One row of the command table: a command, a separator or a submenu.
///
///     {Msg::NewPanel, "/Menus/Panel/NewPanel=New Panel", Shortcut::CommandShift('N'), HasPage, NewPanel},
///     kSeparator,
///     Command::Unlisted(Msg::FirstTool, PickTool).Through(Msg::LastTool).InMainLayer(),
struct Command {
    int fCode = 0;
    /// A key of the string table with its default text; null for a command that the user never sees.
    const char* fLabel = nullptr;
    Shortcut fShortcut = {};
    /// Decides for the menu item only, and null is always. Keys and scripts can send any code at any time, so a
    /// handler checks for itself that it has what it needs.
    CommandTest fIsEnabled = nullptr;
    CommandHandler fRun = nullptr;
    CommandTest fIsChecked = nullptr;
    Receiver fReceiver = Receiver::MainWindow;
    int fLastCode = 0;                 ///< The end of a range of codes; 0 for a single one.
    const char* fActionKey = nullptr;  ///< Its name in shortcut files, where that is not the label's key.
    std::span<const Command> (*fSubmenu)() = nullptr;

    static constexpr Command Unlisted(int code, CommandHandler run) { return {code, nullptr, {}, nullptr, run}; }
    static constexpr Command Submenu(const char* label, std::span<const Command> (*rows)()) {
        return Command{0, label}.With(&Command::fSubmenu, rows);
    }

    constexpr Command CheckedIf(CommandTest test) const { return With(&Command::fIsChecked, test); }
    constexpr Command InMainLayer() const { return With(&Command::fReceiver, Receiver::MainLayer); }
    constexpr Command Through(int lastCode) const { return With(&Command::fLastCode, lastCode); }
    constexpr Command BoundAs(const char* actionKey) const { return With(&Command::fActionKey, actionKey); }

    constexpr bool IsSeparator() const { return fCode == 0 && !fLabel; }
    constexpr bool Handles(int code) const {
        return fRun && (code == fCode || (fLastCode != 0 && code >= fCode && code <= fLastCode));
    }

private:
    template <class T>
    constexpr Command With(T Command::*field, T value) const {
        Command changed = *this;
        changed.*field = value;
        return changed;
    }
};

using CommandList = std::span<const Command>;

inline constexpr Command kSeparator{};

/// A constant array of rows, in the form that Command::Submenu takes.
template <const auto& kRows>
CommandList RowsOf() {
    return kRows;
}
