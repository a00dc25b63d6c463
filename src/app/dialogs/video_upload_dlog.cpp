/*
 * Builds the dialog that names the last exported movie and shows a still from it. The constructor
 * takes the path from VexoGlobals::PreviousExportedMovie, and ReadStill decodes one frame into
 * fStill for the picture widget. Change Movie ends the dialog as a cancel, empties that global and
 * posts fCommand to the owner.
 */
#include "app/dialogs/video_upload_dlog.h"

#include <algorithm>
#include <cmath>

#include "base/io/qk_path.h"
#include "base/message/qk_message.h"
#include "base/text/app_strings.h"
#include "engine/vexo_globals.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/widgets/qk_button.h"
#include "gui/widgets/qk_static_picture.h"
#include "gui/widgets/qk_static_text.h"
#include "gui/window/qk_layout_view.h"
#include "gui/window/qk_wnd.h"
#include "media/movie/qk_movie_reader.h"

namespace {

constexpr int kButtonWidth = 80;
constexpr int kMissingStillSide = 32;
constexpr rgb_color kMissingStillColor = {255, 0, 0, 255};

}  // namespace

bool VideoUploadDlog::ReadStill(const char* path, QK_BaseImage& still) {
    QK_MovieReader movie;
    movie.fHardwareAcceleration = VexoGlobals::MediaHardwareAccelerationEnabled;
    if (!movie.Open(path))
        return false;
    const int width = movie.GetWidth(), height = movie.GetHeight();
    // The frame is made before the size is checked, so each side is raised to at least 1. The test
    // below then skips ReadFrame when the movie reports no width or height.
    QK_BaseImage frame(std::max(width, 1), std::max(height, 1), 32);
    // Integer division: 10 frames give frame 2, and fewer than 4 give frame 0.
    const bool read = width > 0 && height > 0 && movie.ReadFrame(movie.GetNumFrames() / 4, frame);
    movie.Close();
    // A movie that opens but yields no frame still counts as success and gets a plain square.
    // False is left for a movie that does not open or a copy that fails.
    if (!read) {
        still.Initialize(kMissingStillSide, kMissingStillSide, 32);
        QK_ImageOps::FillRect(still, QK_Rect(0, 0, kMissingStillSide, kMissingStillSide), kMissingStillColor);
        return true;
    }
    const int longer = std::max(width, height);
    // Small frames are copied at their own size, never enlarged.
    if (longer <= kLongestStillSide)
        return still.CopyFrom(frame) == 0;
    const auto side = [&](int length) {
        // 1920 x 1080 becomes 640 x 360. For 4000 x 3 the short side comes to 0.48 and rounds to
        // 0, so it is raised to 1.
        return std::max(1, int(std::lround(double(length) * kLongestStillSide / longer)));
    };
    still.Initialize(side(width), side(height), 32);
    QK_ImageOps::StretchBlit(frame, still, 0, 0, side(width), side(height), true);
    return true;
}

VideoUploadDlog::VideoUploadDlog(QK_Wnd* owner, int command)
    : QK_Dialog(AppString("/Dialogs/VideoUploadDlog/Title=Video Upload"), owner), fCommand(command) {
    RestoreLocation("VideoUploadDlog");
    auto* layout = new QK_LayoutView(LAYOUT_COLUMN, 0, {DEFAULT_PADDING, DEFAULT_PADDING});
    const QK_Path movie = VexoGlobals::PreviousExportedMovie.Buffer();
    layout->PushH();
    layout->AddChild(new QK_StaticText(
        AppString("/Dialogs/VideoUploadDlog/TheFollowingVideoWillBeUploaded=The following video will be uploaded:")));
    layout->AddChild(new QK_StaticText(movie.Name()));
    layout->Pop();
    // The still is a member, so the image handed to the picture outlasts the constructor. If the
    // movie does not open, the dialog simply has no picture.
    if (ReadStill(movie, fStill))
        layout->AddChildWithOptions(new QK_StaticPicture(fStill.Image(), nullptr), ALIGN_CENTER);
    layout->PushH(ALIGN_RIGHT);
    layout->AddChild(
        new QK_Button(AppString("/Dialogs/VideoUploadDlog/ChangeMovie=Change Movie"), kChangeMovie, kButtonWidth));
    auto* cancel = new QK_Button(AppString("/Strings/Cancel=Cancel"), MSG_CANCEL, kButtonWidth);
    auto* ok = new QK_Button(AppString("/Strings/OK=OK"), MSG_OK, kButtonWidth, true);
    layout->AddChild(cancel);
    layout->AddChild(ok);
    layout->Pop();
    SetKeyButtons(ok, cancel);
    AddChild(layout);
}

void VideoUploadDlog::HandleMessage(QK_Message* message) {
    if (message->fWhat != kChangeMovie)
        return QK_Dialog::HandleMessage(message);
    if (QK_Wnd* window = DialogWnd())
        window->Hide();
    QK_Message cancel(MSG_CANCEL);
    QK_Dialog::HandleMessage(&cancel);
    // Emptied before the command is posted, so that its handler does not find the rejected movie
    // again.
    VexoGlobals::PreviousExportedMovie = "";
    if (QK_Wnd* owner = OwnerWnd())
        owner->PostMessageToQueue(new QK_Message(fCommand));
}
