/*
 * Connects the publish and upload commands to the window's Sharing object, which Outward gives.
 * The handlers keep no state: an upload's start, its later messages, its cancelling and its end
 * all reach that same object.
 */
#include "app/commands/command_conditions.h"
#include "app/commands/command_table.h"
#include "app/messages.h"
#include "app/shell/plix_wnd.h"
#include "app/shell/sharing.h"

namespace {

void Publish(CommandContext& context) {
    context.MainWindow().Outward().Publish(context.Doc());
}

/// The menu items, and the messages of the upload that one of them started.
void Upload(CommandContext& context) {
    context.MainWindow().Outward().Upload(context.fMessage);
}

// The step is chosen at compile time, one for each row. It gets the message by a reference that
// isn't const, so it can write the user's answers into it.
template <void (Sharing::*Step)(QK_Message&)>
void AskUser(CommandContext& context) {
    (context.MainWindow().Outward().*Step)(context.fMessage);
}

void CancelUpload(CommandContext& context) {
    context.MainWindow().Outward().CancelUpload();
}

/// The upload's DONE has been delivered, so the uploader may go.
void EndUpload(CommandContext& context) {
    context.MainWindow().Outward().EndUpload();
}

// Both upload items share one handler, which passes the whole message on, so its code tells the
// services apart. Unlike Publish, they have no enabling test.
constexpr Command kShareMenu[] = {
    {Msg::Publish, "/Menus/File/Publish=Publish to PanelviaTV...", {}, HasDocument, Publish},
    Command{Msg::YouTubeUpload, "/Menus/Panel/YouTubeUpload=YouTube Upload", {}, nullptr, Upload}.BoundAs(
        "/Menus/Panel/YouTube"),
    Command{Msg::FacebookUpload, "/Menus/Panel/FaceBookUpload=Facebook Upload", {}, nullptr, Upload}.BoundAs(
        "/Menus/Panel/FaceBook"),
    Command::Unlisted(Msg::CancelUpload, CancelUpload),
    Command::Unlisted(Msg::UploadFinished, EndUpload),
    Command::Unlisted(Msg::AskPublishCredentials, AskUser<&Sharing::AskCredentials>),
    Command::Unlisted(Msg::AskPublishDetails, AskUser<&Sharing::AskDetails>),
    Command::Unlisted(Msg::ReportPublishError, AskUser<&Sharing::ShowError>),
};

}  // namespace

CommandList ShareMenuCommands() {
    return kShareMenu;
}
