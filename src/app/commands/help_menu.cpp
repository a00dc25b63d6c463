/*
 * Supplies the rows of the Help menu and the handlers that open manuals, web links and the user's
 * content folder. OpenManual, OpenSupportLink and OpenContentFolder each serve more than one
 * message and choose what to open from the code in the context. Other rows only pass the request
 * on to the welcome screen, the main window or the application.
 */
#include "app/commands/command_conditions.h"
#include "app/commands/command_table.h"
#include "app/commands/window_handlers.h"
#include "app/messages.h"
#include "app/shell/desktop_opening.h"
#include "app/shell/plix_wnd.h"
#include "app/shell/sharing.h"
#include "app/shell/support_links.h"
#include "app/shell/welcome_screen.h"
#include "app/support_folders.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_app.h"

namespace {

// The link is a template argument because a test is given only the host. A link whose address is
// empty leaves its row disabled.
template <SupportLink kLink>
bool HasAddress(AppHost&) {
    return !SupportAddress(kLink).IsEmpty();
}

void ShowWelcomeScreen(CommandContext& context) {
    WelcomeScreen(context.fHost.Window());
}

void CheckForUpdates(CommandContext& context) {
    context.MainWindow().Outward().CheckForUpdatesNow();
}

// Also called by OpenContentFolder when there is no folder to open.
void SetContentFolder(CommandContext&) {
    QK_App::gApp->SendMessage(Msg::ChooseContentFolder);
}

constexpr Command kHelpMenu[] = {
    {Msg::Help, "/Menus/Help/HelpItem=Help...", {}, nullptr, OpenManual},
    {Msg::VideoTutorials,
     "/Menus/Help/VideoTutorials=Video Tutorials...",
     {},
     HasAddress<SupportLink::Tutorials>,
     OpenSupportLink},
    {Msg::Community, "/Menus/Help/Community=Community...", {}, HasAddress<SupportLink::Community>, OpenSupportLink},
    {Msg::WelcomeScreen, "/Menus/Help/WelcomeScreen=Welcome Screen...", {}, nullptr, ShowWelcomeScreen},
    {Msg::CheckForUpdates, "/Menus/Help/CheckForUpdates=Check For Updates...", {}, nullptr, CheckForUpdates},
    kSeparator,
    Command{
        Msg::EditKeyBindings, "/Menus/Help/EditKeyBindings=Edit Keyboard Shortcuts...", {}, nullptr, EditKeyBindings}
        .InMainLayer(),
    {Msg::SetContentFolder, "/Menus/Help/CopyAppFiles=Set Custom Content Folder...", {}, nullptr, SetContentFolder},
    {Msg::OpenContentFolder,
     "/Menus/Help/OpenContentFolder=Open Custom Content Folder...",
     {},
     nullptr,
     OpenContentFolder},
    kSeparator,
    Command{MSG_ABOUT, "/Menus/Help/About=About Panelvia"}.BoundAs("/Menus/Application/About"),
};

}  // namespace

void OpenManual(CommandContext& context) {
    // Only the QuickStart code picks the short guide. Every other code, including that of the Help
    // row, opens the reference manual.
    const char* name = context.Code() == Msg::QuickStart ? "/Application/QuickStartPro=Panelvia Quick Start.pdf"
                                                         : "/Application/ManualPro=Panelvia Reference Manual.pdf";
    // The manuals lie in one subfolder per language, named by the locale's English name, and the
    // file name itself is looked up as an application string.
    const QK_Path folder = BuiltInSupportFolder(kManualsFolder).Child(QK_App::LocaleEnglishName());
    OpenOnTheDesktop(folder.Child(QK_App::AppString(name)));
}

void OpenSupportLink(CommandContext& context) {
    switch (context.Code()) {
        case Msg::VideoTutorials: return OpenLink(SupportLink::Tutorials);
        case Msg::Community: return OpenLink(SupportLink::Community);
        // Any code without a case of its own leads to the content store.
        default: return OpenLink(SupportLink::ContentStore);
    }
}

void OpenContentFolder(CommandContext& context) {
    const bool resources = context.Code() == Msg::OpenProjectResources;
    const QK_Path folder = UserSupportFolder(resources ? "Project Resources" : nullptr);
    // The main folder has to exist before anything is created, so a missing one is not quietly
    // made anew. In that case, or when CreateDir fails, the user is asked to choose a folder
    // instead.
    if (UserSupportFolder().DirExists() && folder.CreateDir())
        OpenOnTheDesktop(folder);
    else
        SetContentFolder(context);
}

CommandList HelpMenuCommands() {
    return kHelpMenu;
}
