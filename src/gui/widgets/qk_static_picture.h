#pragma once

#include "gui/widgets/qk_base_widget.h"
#include "gui/widgets/qk_tool_tip.h"

/// A picture, whose tooltip shows without delay, and which may be a link. Images that are given stay the caller's.
class QK_StaticPicture : public QK_BaseWidget {
public:
    /// `path` starts at QK_App::AppDir. A file that does not load leaves an empty picture of one point.
    QK_StaticPicture(const char* path, const char* toolTip, unsigned resizingMode = FOLLOW_LEFT_TOP);
    QK_StaticPicture(const QK_image* image, const char* toolTip, unsigned resizingMode = FOLLOW_LEFT_TOP);

    /// A click opens it in the browser.
    void SetURL(const char* url) { fURL = url; }
    void SetAlternateImage(const QK_image* image) { fAlternateImage = image; }
    /// Does nothing without an alternate image.
    void SetUseAlternateImage(bool use);

    void OnMouseMove(QK_Point where, unsigned modifiers, QK_Message* message) override;
    void OnMouseUp(QK_Point where, unsigned button, unsigned modifiers, QK_Message* message) override;
    void RedrawMe(QK_Graphics* g) override;

private:
    void Show(const QK_image* image);

    const QK_image* fImage = nullptr;
    QK_BaseImage fLoadedImage;
    const QK_image* fAlternateImage = nullptr;
    bool fUsesAlternateImage = false;
    QK_String fURL;
    QK_ToolTip fPromptToolTip;
};
