/*
 * Shows one picture layer in two roles: a splash screen that closes after some seconds, or an
 * about box with a version line and scrolling credits. The sign of fSeconds decides which. A timer
 * drives both: each tick either checks the clock or redraws the credits and moves them on. The
 * credits are composed in fStrip and then blended into the layer's image.
 */
#include "app/shell/about_box.h"

#include <algorithm>

#include "app/shell/picture_layer.h"
#include "base/io/file_replacement.h"
#include "gfx/draw/qk_graphics.h"
#include "gfx/font/qk_font.h"
#include "gfx/image/qk_image_ops.h"
#include "gui/widgets/widget_paint.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr rgb_color kTextColor = {192, 192, 192, 255};
constexpr rgb_color kShadowColor = {64, 64, 64, 255};
/// The credits rise by one point at each tick.
constexpr float kTickSeconds = 0.04f;
constexpr int kTextIndent = 8;
constexpr int kFadeHeight = 8;

// A file that cannot be read gives an empty list, and the box then has no credits. Trimming the
// end keeps trailing blank lines from lengthening the scroll.
QK_StringList CreditLines() {
    std::string contents;
    if (!ReadFileContents(QK_App::ResourceDir().Child("thisapp_credits.txt"), &contents))
        return {};
    QK_String text = contents;
    text.ConvertLineEndings(true);
    text.TrimRight();
    return text.Split("\n");
}

class AboutLayer : public PictureLayer {
public:
    explicit AboutLayer(int seconds) : PictureLayer("thisapp_pro_splash"), fSeconds(seconds) {}

    void AttachedToWindow() override {
        PictureLayer::AttachedToWindow();
        Window()->SetTimer(kTickSeconds, this, MSG_TIMER);
        fClock.Start();
    }

    void InitBackground() override {
        // The base class goes first, since the version line and the credits are drawn on top of
        // what it prepares.
        PictureLayer::InitBackground();
        if (IsSplash())
            return;
        DrawVersionLine(kTextColor);
        UpdateCredits();
    }

    void HandleMessage(QK_Message* message) override {
        if (message->fWhat != MSG_TIMER)
            PictureLayer::HandleMessage(message);
        else if (!IsSplash())
            Scroll();
        else if (fClock.ElapsedTime() > static_cast<float>(fSeconds))
            Dismiss();
    }

private:
    bool IsSplash() const { return fSeconds > 0; }
    QK_Rect CreditsRect() const { return {4, 48, Bounds().right - 4, Bounds().bottom - 100}; }
    static int LineHeight() { return QK_App::gRegularSmallFont->LineToLineHeight(); }
    int TopOfLine(int index) const { return CreditsRect().Height() - fScrollOffset + index * LineHeight(); }

    void Scroll() {
        UpdateCredits();
        Refresh(CreditsRect());
        ++fScrollOffset;
        // The index one past the last line gives the bottom of the text. Once that has risen above
        // the area, the credits start again from below.
        if (TopOfLine(fCredits.Count()) < 0)
            fScrollOffset = 0;
    }

    /// A line that begins with a point is a heading.
    void DrawLines(QK_Graphics& g) const {
        for (int index = 0; index < fCredits.Count(); ++index) {
            const int top = TopOfLine(index);
            // Lines that are partly visible are kept, and those wholly outside are skipped.
            if (top < -LineHeight() || top > CreditsRect().Height())
                continue;
            const bool heading = *fCredits[index] == '.';
            // Adding the bool moves the pointer past the leading point of a heading, and leaves
            // other lines as they are.
            const char* text = fCredits[index] + heading;
            g.SetFont(heading ? QK_App::gBoldSmallFont : QK_App::gRegularSmallFont);
            PaintTextBelow(&g, text, {kTextIndent + 1, top + 1}, kShadowColor);
            PaintTextBelow(&g, text, {kTextIndent, top}, kTextColor);
        }
    }

    /// Draws the lines on a piece of the picture, and blends that in so that it fades at the top and the bottom.
    void UpdateCredits() {
        const QK_Rect area = CreditsRect();
        QK_Graphics* layer = LayerGraphics();
        const int scale = Window() ? Window()->PixelScaleFactor() : 1;
        if (!layer || fStrip.Initialize(area.Width() * scale, area.Height() * scale, 32) != kResultOk)
            return;
        QK_Graphics strip(fStrip);
        PrepareGraphicsObject(&strip);
        PaintImagePart(&strip, fPicture, area, {});
        DrawLines(strip);

        // Alpha starts at 0 everywhere and is set to 255 except for a band at the top and bottom;
        // the blur turns the hard edge into a ramp. At scale 2 each band is 16 pixels high.
        QK_ImageOps::SetAlpha(fStrip, 0);
        const QK_image solid =
            fStrip.View(Inset(RectAt({}, {fStrip.Width(), fStrip.Height()}), 0, kFadeHeight * scale));
        QK_ImageOps::SetAlpha(&solid, 255);
        QK_ImageOps::AlphaBlur(fStrip, kFadeHeight * scale);
        // The bare picture covers the credits of the last tick first. Otherwise the old text would
        // show through where the strip is partly transparent.
        PaintImagePart(layer, fPicture, area, area.LeftTop());
        // Works in device pixels, hence the scale, while PaintImagePart above takes unscaled
        // coordinates.
        QK_ImageOps::BlitAlpha(fStrip, LayerImage(), area.left * scale, area.top * scale);
    }

    int fSeconds;
    QK_Stopwatch fClock;
    QK_StringList fCredits = CreditLines();
    QK_BaseImage fStrip;  ///< In device pixels.
    int fScrollOffset = 0;
};

}  // namespace

int AboutBox(QK_Wnd* owner, int seconds) {
    return (new AboutLayer(seconds))->RunModal(owner);
}

QK_Wnd* ShowSplash(QK_Wnd* owner, int seconds) {
    // Raised to at least 1, because 0 would turn the layer into the about box, which does not
    // close by itself.
    return (new AboutLayer(std::max(seconds, 1)))->ShowNow(owner);
}
