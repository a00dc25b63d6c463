#pragma once

#include "gfx/image/qk_base_image.h"
#include "gui/widgets/qk_dialog.h"

/// Video Upload: shows which movie will be uploaded, with a still from it, and lets the user pick another.
class VideoUploadDlog : public QK_Dialog {
public:
    static constexpr int kChangeMovie = 9201;
    static constexpr int kLongestStillSide = 640;

    /// `command` is the owner's command for the chosen service; Change Movie sends it again.
    VideoUploadDlog(QK_Wnd* owner, int command);

    void HandleMessage(QK_Message* message) override;
    /// The frame a quarter into the movie, no larger than 640 on its longer side; false when the movie does not open.
    static bool ReadStill(const char* path, QK_BaseImage& still);

private:
    QK_BaseImage fStill;
    int fCommand;
};
