#include "app/commands/command_conditions.h"
#include "app/commands/command_table.h"
#include "app/messages.h"

namespace {

/// This version cannot publish or upload, so these have no handlers.
constexpr Command kShareMenu[] = {
    {Msg::Publish, "/Menus/File/Publish=Publish to PanelviaTV...", {}, Never},
    Command{Msg::YouTubeUpload, "/Menus/Panel/YouTubeUpload=YouTube Upload", {}, Never}.BoundAs("/Menus/Panel/YouTube"),
    Command{Msg::FacebookUpload, "/Menus/Panel/FaceBookUpload=Facebook Upload", {}, Never}.BoundAs(
        "/Menus/Panel/FaceBook"),
};

}  // namespace

CommandList ShareMenuCommands() {
    return kShareMenu;
}
