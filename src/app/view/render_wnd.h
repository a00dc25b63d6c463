#pragma once

#include <memory>

#include "base/io/qk_path.h"
#include "gfx/image/qk_base_image.h"
#include "gui/window/qk_wnd.h"

class BackgroundRender;
class PictureView;
class QK_PopupMenu;
class VexoDoc;

/// Renders the current frame while it runs modally, and then stays open for saving or copying the picture.
/// It keeps nothing of the document.
class RenderWnd : public QK_Wnd {
public:
    /// Without `render` it makes a quick preview, which has no effects.
    RenderWnd(VexoDoc* doc, bool render, QK_Wnd* owner);
    ~RenderWnd() override;

    /// Whether there is a picture to save.
    bool IsFinished() const { return fFinished; }

    void HandleMessage(QK_Message* message) override;
    bool CloseOK() override;
    void OnClose() override;
    void OnKeyDown(int key, unsigned modifiers, int rawKey) override;

private:
    void LayOut();
    void StartRender(VexoDoc& doc);
    void ShowProgress();
    void Flatten(QK_BaseImage& flat) const;
    void AskWhereToSave(int format);
    void Save(const char* path, int format);

    bool fFullQuality;
    rgb_color fBackCol;
    QK_Path fFolder;
    QK_BaseImage fPicture;
    std::unique_ptr<BackgroundRender> fRender;
    PictureView* fView = nullptr;
    QK_PopupMenu* fSaveMenu = nullptr;
    unsigned fProgressTimer = 0;
    bool fFinished = false;
};
