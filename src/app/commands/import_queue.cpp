// Import, Import Background and Make Snapshots sort their files by kind, and send the window one message for each.

#include <algorithm>
#include <memory>

#include "app/commands/command.h"
#include "app/commands/import_kinds.h"
#include "app/commands/window_handlers.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "base/result_codes.h"
#include "base/text/app_strings.h"
#include "engine/story/plix_utils.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"
#include "media/image/qk_image_io.h"

namespace {

using MessageQueue = std::vector<QK_Message>;

/// What an import does, in turn, and the files that it passes over.
struct ImportRun {
    // Holds one message for each file that has an import code, in the order the files were given.
    // ImportFiles may later put a spinner message at each end.
    MessageQueue queue;
    QK_StringList passedOver;
};

/// A file that is not there, or whose name is of no kind that is imported.
QK_String PassedOverReason(const QK_Path& file) {
    // Existence is tested first, so a missing file is reported as unreadable even when its
    // extension is also unknown.
    if (!file.FileExists())
        return PlixUtils::UnreadableMediaReason(file, kResultNotOpened);
    const QK_String extension = file.Extension();
    if (extension.IsEmpty())
        return AppString("/Windows/Main/ImportNoKind=Its name does not say what kind of file it is.");
    QK_String reason =
        AppString("/Windows/Main/ImportUnknownKind=This program imports no kind of file whose name ends in \".%s\".");
    reason.ReplaceString("%s", extension.Buffer());
    return reason;
}

/// A drop of a file that nothing imports would otherwise do nothing at all.
void TellOfPassedOver(const QK_StringList& files) {
    if (files.Count() == 0)
        return;
    QK_String lines;
    for (const QK_String& file : files) {
        // The line break goes in front of every entry but the first, so the text does not end in
        // an empty line.
        if (!lines.IsEmpty())
            lines += "\n";
        lines += QK_Path(file).Name();
        lines += ": ";
        lines += PassedOverReason(QK_Path(file));
    }
    Warn(AppString(files.Count() == 1 ? "/Windows/Main/FileNotImported=A file was not imported."
                                      : "/Windows/Main/FilesNotImported=Some files were not imported."),
         lines.Buffer());
}

// Works in two passes, because a message can be told whether it is one of many only when the whole
// queue is known. For files with the codes A, A and B, both A messages get "oneofmany" and the B
// message does not.
ImportRun RunFor(const QK_StringList& files, int command) {
    ImportRun run;
    MessageQueue& queue = run.queue;
    for (const QK_String& file : files) {
        // A code of 0 means that nothing imports the file under this command; its path is kept for
        // the alert at the end.
        if (const int code = ImportCodeFor(file, command == Msg::MakeSnapshots))
            queue.emplace_back(code).Set("path", file.Buffer());
        else
            run.passedOver.Add(file.Buffer());
    }
    for (QK_Message& message : queue) {
        if (command == Msg::ImportBackground)
            message.Set("background", true);
        // The count includes the message itself, so it takes more than 1 to show that another file
        // has the same code.
        if (std::ranges::count(queue, message.fWhat, &QK_Message::fWhat) > 1)
            message.Set("oneofmany", true);
    }
    return run;
}

QK_Message SpinnerMessage(int fileCount) {
    QK_String text = AppString("/Windows/Main/ImportingXFiles=Importing %d Files...");
    text.ReplaceString("%d", std::to_string(fileCount).c_str());
    QK_Message message(Msg::OpenSpinner);
    message.Set("winTitle", AppString("/Windows/Main/ImportingFiles=Importing Files"));
    message.Set("winMessage", text.Buffer());
    return message;
}

/// Each message is an event of its own, so that the windows are drawn in between.
void SendInTurn(std::shared_ptr<ImportRun> run, size_t next) {
    // The closure shares ownership of the run, which keeps the queue alive between events after
    // ImportFiles has returned.
    RunAfterEvent([run, next] {
        const bool ending = QK_App::gApp && QK_App::gApp->IsTerminating();
        // With three messages, `next` sends at 0, 1 and 2 and finishes at 3. An empty queue
        // finishes at once, so files that were all passed over are still reported. When the
        // application is terminating, the remaining messages are dropped and no alert is shown,
        // but the layered image choice is forgotten all the same.
        if (next == run->queue.size() || ending) {
            ForgetLayeredImageChoice();
            if (!ending)
                TellOfPassedOver(run->passedOver);
            return;
        }
        const EventScope scope(AppHost::Current().Window());
        AppHost::Current().SendToWindow(run->queue[next]);
        // The next message is scheduled only after this one's send has returned, so it cannot
        // overtake it.
        SendInTurn(run, next + 1);
    });
}

// Any code other than Import and MakeSnapshots is taken as Import Background, the one case that
// does not let several files be picked.
void AskForFiles(QK_Wnd* window, int code) {
    const auto ask = [=](const char* title, const char* kind, const char* patterns, bool several) {
        QK_App::OpenFileDialog(window, AppString(title), window, code, kind, patterns, nullptr, several);
    };
    if (code == Msg::Import)
        ask("/Windows/Main/Import=Import", "Supported Files", ImportableFilePatterns(), true);
    else if (code == Msg::MakeSnapshots)
        ask("/Windows/Main/MakeSnapshots=Make Snapshots", "Supported Files", SnapshotableFilePatterns(), true);
    else
        ask("/Windows/Main/ImportBackground=Import Background", "Image Files", QK_ImageIo::ReadFormatList, false);
}

}  // namespace

void ImportFiles(CommandContext& context) {
    if (!context.fMessage.HasKey("path")) {
        AskForFiles(context.fHost.Window(), context.Code());
        return;
    }
    const QK_StringList files = PathsIn(context.fMessage);
    auto run = std::make_shared<ImportRun>(RunFor(files, context.Code()));
    // The spinner pair is added after RunFor, so it gets no "background" or "oneofmany" and does
    // not affect the counts. Its number includes the files passed over: five files of which two
    // are not imported still read "Importing 5 Files...".
    if (context.Code() == Msg::Import && files.Count() > 1) {
        run->queue.insert(run->queue.begin(), SpinnerMessage(files.Count()));
        run->queue.emplace_back(Msg::CloseSpinner);
    }
    SendInTurn(std::move(run), 0);
}
