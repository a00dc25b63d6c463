// Import, Import Background and Make Snapshots sort their files by kind, and send the window one message for each.

#include <algorithm>
#include <memory>

#include "app/commands/command.h"
#include "app/commands/import_kinds.h"
#include "app/commands/window_handlers.h"
#include "app/messages.h"
#include "base/text/app_strings.h"
#include "gui/window/event_scope.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"
#include "media/image/qk_image_io.h"

namespace {

using MessageQueue = std::vector<QK_Message>;

MessageQueue MessagesFor(const QK_StringList& files, int command) {
    MessageQueue queue;
    for (const QK_String& file : files) {
        if (const int code = ImportCodeFor(file, command == Msg::MakeSnapshots))
            queue.emplace_back(code).Set("path", file.Buffer());
    }
    for (QK_Message& message : queue) {
        if (command == Msg::ImportBackground)
            message.Set("background", true);
        if (std::ranges::count(queue, message.fWhat, &QK_Message::fWhat) > 1)
            message.Set("oneofmany", true);
    }
    return queue;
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
void SendInTurn(std::shared_ptr<MessageQueue> queue, size_t next) {
    RunAfterEvent([queue, next] {
        if (next == queue->size() || (QK_App::gApp && QK_App::gApp->IsTerminating())) {
            ForgetLayeredImageChoice();
            return;
        }
        const EventScope scope(AppHost::Current().Window());
        AppHost::Current().SendToWindow((*queue)[next]);
        SendInTurn(queue, next + 1);
    });
}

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
    auto queue = std::make_shared<MessageQueue>(MessagesFor(files, context.Code()));
    if (context.Code() == Msg::Import && files.Count() > 1) {
        queue->insert(queue->begin(), SpinnerMessage(files.Count()));
        queue->emplace_back(Msg::CloseSpinner);
    }
    SendInTurn(std::move(queue), 0);
}
