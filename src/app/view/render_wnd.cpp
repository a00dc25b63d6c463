/*
 * Renders one frame of a document in the background, shows the picture as it comes in, and then
 * offers it for saving or copying. The constructor builds the window, starts the render on a copy
 * of the document and sets a timer, whose ticks poll the render into fPicture until it is done or
 * has failed. Success enables the save menu, and its commands come back through HandleMessage.
 * Closing during the modal run drops the render and ends that run; the window itself can close
 * only afterwards.
 */
#include "app/view/render_wnd.h"

#include <algorithm>

#include "app/app_host.h"
#include "app/messages.h"
#include "app/shell/alerts.h"
#include "app/view/background_render.h"
#include "app/view/picture_view.h"
#include "base/thread/qk_thread.h"
#include "engine/document/document_stream.h"
#include "engine/document/vexo_doc.h"
#include "engine/render/render_job.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/widgets/qk_menu.h"
#include "gui/widgets/qk_popup_menu.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_screen.h"
#include "media/image/qk_image_io.h"
#include "media/movie/frame_side_check.h"

namespace {

constexpr int kCopyToClipboard = 4802;
constexpr int kMostFormats = 50;
constexpr int kSaveQuality = 95;
constexpr float kProgressSeconds = 0.1f;
constexpr int kMargin = 8;
constexpr int kMenuRowHeight = 32;
constexpr int kMenuWidth = 128;
constexpr QK_Point kMenuOffset(7, -28);  ///< From the bottom left corner.
constexpr QK_Point kLeastSize(200, 128);
constexpr QK_Point kScreenMargin(32, 64);

// The menu and HandleMessage both take their range from this count, so what one offers the other
// recognises. The cap keeps the save commands within FirstSaveRender to FirstSaveRender + 49.
int CountFormats() {
    return std::min(QK_ImageIo::CountWriteFormats(), kMostFormats);
}

QK_Menu* MakeSaveMenu() {
    auto* menu = new QK_Menu(AppString("/Windows/Render/SaveAs...=Save As..."));
    for (int format = 0; format < CountFormats(); ++format)
        menu->AddItem(QK_ImageIo::GetWriteFormatName(format), 0, Msg::FirstSaveRender + format);
    menu->AddDivider();
    menu->AddItem(AppString("/Windows/Render/CopyToClipboard=Copy To Clipboard"), 0, kCopyToClipboard);
    return menu;
}

}  // namespace

// The order matters: LayOut scales the view to the size that fPicture already has, and StartRender
// picks its options by fFullQuality.
RenderWnd::RenderWnd(VexoDoc* doc, bool render, QK_Wnd* owner)
    : QK_Wnd(render ? AppString("/Windows/Render/Render=Render...") : AppString("/Windows/Render/Preview=Preview..."),
             RectAt({}, kLeastSize), false, WND_PANEL, owner),
      fFullQuality(render),
      fBackCol(doc->BackCol()),
      fFolder(QK_Path(doc->Path()).Parent()),
      fPicture(doc->Width(), doc->Height()) {
    fPicture.Clear(fBackCol);
    fForwardReturnEscape = false;
    LayOut();
    StartRender(*doc);
    fProgressTimer = SetTimer(kProgressSeconds, this, MSG_TIMER);
    CenterOnScreen();
}

RenderWnd::~RenderWnd() {
    DestroyLayers();  // The view refers to the picture.
}

void RenderWnd::LayOut() {
    const QK_Point border(2 * kMargin, 2 * kMargin + kMenuRowHeight);
    // The picture may take what the screen leaves after its margin and the window's border. On a
    // 1440 by 900 screen that is 1440 - 32 - 16 = 1392 by 900 - 64 - 48 = 788.
    const QK_Point room = QK_Screen::MainScreenSafeBounds().Size() - kScreenMargin - border;
    const QK_Point shown = FittedSize({fPicture.Width(), fPicture.Height()}, room);
    const QK_Point size(std::max(shown.x + border.x, kLeastSize.x), std::max(shown.y + border.y, kLeastSize.y));
    SetShape(size.x, size.y);

    // Centres the picture in the part above the menu row when the least size made the window
    // larger than needed. A picture shown at 100 by 50 gets a window of 200 by 128, and its corner
    // is at (50, 23).
    const QK_Point corner((size.x - shown.x) / 2, (size.y - kMenuRowHeight - shown.y) / 2);
    fView = new PictureView(RectAt(corner, shown), fPicture, fBackCol);
    fSaveMenu = new QK_PopupMenu(kMenuWidth, false, FOLLOW_LEFT | FOLLOW_BOTTOM);
    fSaveMenu->SetLocation(kMenuOffset.x, size.y + kMenuOffset.y);
    fSaveMenu->SetMenu(MakeSaveMenu());
    fSaveMenu->Enable(false);

    auto* layer = new BackdropLayer(size);
    layer->fFramedView = fView;
    layer->AddChild(fView);
    layer->AddChild(fSaveMenu);
    AddLayer(layer);
}

/// A copy is rendered, since the edit view may draw the document meanwhile.
void RenderWnd::StartRender(VexoDoc& doc) {
    VexoRenderOptions options;
    // The same frame at both ends makes this a render of a single picture.
    options.fStartFrame = doc.CurFrame();
    options.fEndFrame = doc.CurFrame();
    options.fTransparentBackground = true;
    options.fMultithreaded = false;
    options.fShapeEffects = fFullQuality;
    options.fLayerEffects = fFullQuality;
    // When no copy can be made, fRender stays null, and the first tick of the timer reports that
    // as a memory failure.
    if (std::unique_ptr<VexoDoc> copy = CopyDocument(doc))
        fRender = std::make_unique<BackgroundRender>(std::move(copy), options, fFullQuality);
}

void RenderWnd::ShowProgress() {
    const auto progress =
        fRender ? fRender->Poll(fPicture) : BackgroundRender::Progress{{}, 0, true, MemoryFailureText()};
    fView->Refresh();
    if (!progress.fDone)
        return;
    // The timer has to stop along with the render: a later tick would find fRender null and take
    // it for a memory failure.
    KillTimer(fProgressTimer);
    fRender.reset();
    fFinished = progress.fFailure.IsEmpty();
    if (fFinished) {
        QK_Beep();
        fSaveMenu->Enable(true);
        SetTitle(fFullQuality ? AppString("/Windows/Render/RenderDone=Render...done!")
                              : AppString("/Windows/Render/PreviewDone=Preview...done!"));
    } else {
        Warn(progress.fFailure);
    }
    EndModal(MSG_OK, !fFinished);
}

// Puts the picture over the background colour and makes the result opaque, for uses that shall not
// carry the render's transparency.
void RenderWnd::Flatten(QK_BaseImage& flat) const {
    flat.Initialize(fPicture.Width(), fPicture.Height(), 32);
    flat.Clear(fBackCol);
    QK_ImageOps::BlitAlpha(fPicture, flat, 0, 0);
    QK_ImageOps::SetAlpha(flat, 255);
}

// The dialog answers with the same command that the menu sent, now with a "path" in it;
// HandleMessage tells the two apart by that key.
void RenderWnd::AskWhereToSave(int format) {
    QK_String name = AppString("/Windows/Render/Untitled=Untitled");
    if (const QK_String extension = QK_ImageIo::GetWriteFormatExtension(format); !extension.IsEmpty())
        name += "." + extension;
    QK_App::SaveFileDialog(this, AppString("/Windows/Render/SaveAs=Save As"), this, Msg::FirstSaveRender + format, name,
                           fFolder);
}

void RenderWnd::Save(const char* path, int format) {
    // For PNG this stays empty, so that SaveImage below gets fPicture itself with its
    // transparency.
    QK_BaseImage flat;
    if (format != QK_ImageIo::Format_PNG)
        Flatten(flat);
    // Zero or less means that no limit is checked. With a limit of 4096, a picture of 5000 by 300
    // is refused before a file is written.
    const int side = QK_ImageIo::LongestSide(format);
    if (side > 0 && std::max(fPicture.Width(), fPicture.Height()) > side)
        return Warn(WriteFailureText(path) + ": " +
                    FramesTooLargeText(fPicture.Width(), fPicture.Height(), {side, side}));
    int error = 0;
    if (QK_ImageIo::SaveImage(path, flat.IsValid() ? &flat : &fPicture, format, kSaveQuality, &error) != 0)
        Warn(FileFailureText(path, error));
}

void RenderWnd::HandleMessage(QK_Message* message) {
    // Means something only once the range check below has passed; for other messages it may be
    // negative or far too large.
    const int format = message->fWhat - Msg::FirstSaveRender;
    if (message->fWhat == MSG_TIMER) {
        ShowProgress();
    } else if (message->fWhat == kCopyToClipboard) {
        QK_PlatformImage flat;
        Flatten(flat);
        if (flat.IsValid())
            CopyToOS(&flat);
    } else if (format < 0 || format >= CountFormats()) {
        QK_Wnd::HandleMessage(message);
    } else if (message->HasKey("path")) {
        Save(message->GetString("path"), format);
    } else {
        AskWhereToSave(format);
    }
}

bool RenderWnd::CloseOK() {
    if (!IsRunningModal())
        return true;
    // The modal run is ended here and the close refused. fFinished is still false if the render
    // was going on, so IsFinished tells the caller that there is no picture.
    Hide();
    KillTimer(fProgressTimer);
    fRender.reset();
    EndModal(MSG_OK, true);
    return false;
}

void RenderWnd::OnClose() {
    AppHost::Current().FloaterClosed(this);
}

/// Escape closes the window as its close box does, and so stops a render that is still running.
void RenderWnd::OnKeyDown(int key, unsigned modifiers, int rawKey) {
    // While the window runs modally, keys other than Escape are dropped.
    if (key == KEY_ESCAPE)
        CloseWindow();
    else if (!IsRunningModal())
        QK_Wnd::OnKeyDown(key, modifiers, rawKey);
}
