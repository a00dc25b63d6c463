/*
 * Supplies the rows of the File menu, each joining a message code, a keyed title, a shortcut, a
 * test and a handler. The main table is fixed data, while the rows of the Open Recent submenu are
 * generated from RecentFiles::kMaxFiles when the code is compiled. The tests look at the host's
 * present state, so a row holds no state of its own.
 */
#include <array>
#include <utility>

#include "app/commands/command_conditions.h"
#include "app/commands/command_table.h"
#include "app/commands/window_handlers.h"
#include "app/messages.h"
#include "app/shell/plix_wnd.h"
#include "engine/story/plix_utils.h"
#include "gui/window/framework_messages.h"

namespace {

// HasPage comes first, so the pages are counted only once it has passed. With a single page the
// test is 1 > 1 and Delete Scene is not offered.
bool HasSeveralPages(AppHost& host) {
    return HasPage(host) && PlixUtils::CountPages(host.Doc()) > 1;
}

// A test receives the host and nothing else, so the index has to be part of the function itself.
// That gives each recent file row a test of its own.
template <int kIndex>
bool HasRecentFile(AppHost& host) {
    return host.MainWindow() && host.MainWindow()->Recent().At(kIndex).FileExists();
}

/// The menu bar puts the files' names in place of the dashes.
template <int... kIndices>
constexpr auto RecentFileRows(std::integer_sequence<int, kIndices...>) {
    // The fold joins the row tests with ||, so it stops at the first recent file that still
    // exists. Clear Menu is offered when at least one does.
    constexpr CommandTest hasAny = [](AppHost& host) { return (HasRecentFile<kIndices>(host) || ...); };
    // The first entry expands to one row per index, and a separator and Clear Menu follow. Five
    // files would give codes FirstRecentFile to FirstRecentFile + 4 in an array of seven rows.
    return std::array{
        Command{Msg::FirstRecentFile + kIndices, "-", {}, HasRecentFile<kIndices>, OpenRecentFile}.BoundAs("")...,
        kSeparator,
        Command{Msg::ClearRecentFiles, "/Menus/File/ClearMenu=Clear Menu", {}, hasAny, ClearRecentFiles}.BoundAs(""),
    };
}

CommandList RecentFileCommands() {
    // Static storage keeps the rows alive after the call, so a list that refers to them stays
    // valid.
    static constexpr auto kRows = RecentFileRows(std::make_integer_sequence<int, RecentFiles::kMaxFiles>());
    return kRows;
}

// Import, Import Background and Make Snapshots share the handler ImportFiles, so the message code
// is what sets them apart. Quit names neither a test nor a handler here.
constexpr Command kFileMenu[] = {
    {Msg::NewFromTemplate, "/Menus/File/New=New", Shortcut::Command('N'), nullptr, NewFromTemplate},
    {Msg::NewEmptyDocument, "/Menus/File/NewEmptyDocument=New Empty Document", Shortcut::CommandOption('N'), nullptr,
     NewEmptyDocument},
    {Msg::Open, "/Menus/File/Open=Open...", Shortcut::Command('O'), nullptr, OpenFile},
    Command::Submenu("/Menus/File/OpenRecent/OpenRecent=Open Recent", RecentFileCommands),
    kSeparator,
    {Msg::Close, "/Menus/File/Close=Close", Shortcut::Command('W'), HasDocument, CloseDocument},
    {Msg::Save, "/Menus/File/Save=Save", Shortcut::Command('S'), HasDocument, SaveDocument},
    {Msg::SaveAs, "/Menus/File/SaveAs=Save As...", Shortcut::CommandShift('S'), HasDocument, SaveDocumentAs},
    {Msg::SaveAsTemplate, "/Menus/File/SaveAsTemplate=Save As A Template...", {}, HasDocument, SaveAsTemplate},
    {Msg::GatherMedia, "/Menus/File/GatherMedia=Gather Media...", {}, HasDocument, GatherMedia},
    kSeparator,
    {Msg::ProjectSettings, "/Menus/File/ProjectSettings=Project Settings...", Shortcut::CommandShift('P'), HasDocument,
     EditProjectSettings},
    kSeparator,
    {Msg::RenderFrame, "/Menus/File/RenderFrame=Render Frame", Shortcut::Command('R'), HasDocument, RenderFrame},
    {Msg::PreviewHTML5, "/Menus/File/PreviewHTML5=Preview HTML5", {}, HasDocument, PreviewHTML5},
    kSeparator,
    {Msg::ExportMovie, "/Menus/File/ExportMovie=Export Movie...", Shortcut::Command('E'), HasDocument, ExportMovie},
    {Msg::ExportHTML5, "/Menus/File/ExportHTML5=Export HTML5...", {}, HasDocument, ExportHTML5},
    {Msg::ExportIBooks, "/Menus/File/ExportIBooks=Export iBooks Widget...", {}, HasDocument, ExportIBooksWidget},
    kSeparator,
    {Msg::AddScene, "/Menus/File/AddScene=Add Scene", {}, HasDocument, AddScene},
    {Msg::DuplicateScene, "/Menus/File/DuplicateScene=Duplicate Scene", {}, HasPage, DuplicateScene},
    {Msg::DeleteScene, "/Menus/File/DeleteScene=Delete Scene", {}, HasSeveralPages, DeleteScene},
    kSeparator,
    {Msg::Import, "/Menus/File/Import=Import...", Shortcut::Command('I'), HasDocument, ImportFiles},
    {Msg::ImportBackground, "/Menus/File/ImportBackground=Import Background...", {}, HasDocument, ImportFiles},
    {Msg::MakeSnapshots, "/Menus/File/MakeSnapshots=Make Snapshots...", {}, HasDocument, ImportFiles},
    {Msg::ToggleAudioRecording, "/Menus/File/RecordAudio=Record Audio", Shortcut::Command('U'), HasDocument,
     ToggleAudioRecording},
    kSeparator,
    {MSG_QUIT, "/Menus/Application/Quit=Quit", Shortcut::Command('Q')},
};

}  // namespace

CommandList FileMenuCommands() {
    return kFileMenu;
}
