/*
 * Shows a localized picture in a borderless window of the same size. The constructor takes the
 * layer's shape from the image, MakeWindow builds a centred window from that shape, and RunModal
 * or ShowNow puts it up. Dismiss then ends the window in the way that suits how it was shown.
 */
#include "app/shell/picture_layer.h"

#include "app/app_info.h"
#include "gfx/draw/qk_graphics.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"

namespace {

// For the name "x" and the locale "FR", the file "x.FR.png" decides between the images "x.FR" and
// "x.EN". The English image has to exist, because the constructor reads its size at once.
const QK_image* LocalizedPicture(const QK_String& name) {
    const QK_String localized = name + "." + QK_App::Locale();
    const bool exists = QK_App::ResourceDir().Child(localized + ".png").FileExists();
    return QK_App::gApp->ResourceImage(exists ? localized : name + ".EN");
}

}  // namespace

PictureLayer::PictureLayer(const char* name) : fPicture(LocalizedPicture(name)) {
    SetShape(fPicture->width, fPicture->height);
}

QK_Wnd* PictureLayer::MakeWindow(QK_Wnd* owner) {
    auto* window = new QK_Wnd(QK_App::gApp->Name(), Bounds(), false, WND_BORDERLESS, owner);
    window->AddLayer(this);
    window->CenterOnParentScreen();
    return window;
}

int PictureLayer::RunModal(QK_Wnd* owner, bool endedByPressesElsewhere) {
    QK_Wnd* window = MakeWindow(owner);
    window->SetEndedByPressesElsewhere(endedByPressesElsewhere);
    return window->DoModal();
}

QK_Wnd* PictureLayer::ShowNow(QK_Wnd* owner) {
    QK_Wnd* window = MakeWindow(owner);
    window->Show();
    // The work that follows keeps the event loop from painting it.
    window->ForceImmediateRedrawRect(window->Bounds());
    return window;
}

void PictureLayer::Dismiss() {
    if (!Window())
        return;
    // Ending the modal run lets DoModal return MSG_OK to the caller of RunModal.
    if (Window()->IsRunningModal())
        Window()->EndModal(MSG_OK);
    else
        Window()->CloseWindow();
}

void PictureLayer::InitBackground() {
    if (QK_Graphics* g = LayerGraphics())
        PaintImage(g, fPicture, {});
}

void PictureLayer::DrawVersionLine(rgb_color color) {
    QK_Graphics* g = LayerGraphics();
    if (!g)
        return;
    g->SetFont(QK_App::gItalicSmallFont);
    g->SetColor(color);
    const QK_String line =
        QK_String::StringWithFormat("Version %s, Build %s (64-bit)", kApplicationVersion, kBuildNumber);
    g->DrawString(line, Inset(Bounds(), 2, 2), kTextLeft, kTextBottom);
}

void PictureLayer::DimUnless(bool works, QK_Rect rect) {
    QK_Graphics* g = LayerGraphics();
    if (works || !g)
        return;
    // The pill's round end is half its height; its left end runs off the picture. A pixel more covers its smoothed rim.
    rect = Inset(rect, -1, -1);
    // A button 40 high that starts at x = 0 is now 42 high and starts at -1. The radius is 21 and
    // the left edge moves to -22, so the rounded left end lies outside the picture.
    const int radius = rect.Height() / 2;
    rect.left -= radius;
    g->SetColor(38, 42, 78, 190);
    g->FillRoundedRect(rect, radius);
}
