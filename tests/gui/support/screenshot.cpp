/*
 * Takes pictures of windows from the test display rather than from the windows' own buffers. An
 * area in window points is shifted to the window's place on the screen and scaled to device pixels
 * before the display is read. Screenshot repeats this until the picture rests, while the colour
 * checks read a single point.
 */
#include "tests/gui/support/screenshot.h"

#include <unistd.h>

#include <cstring>

#include "gui/window/weak_ptr.h"
#include "media/image/qk_image_io.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/private_display.h"
#include "tests/support/project_paths.h"

namespace {

QK_BaseImage Capture(const QK_Wnd& window, const QK_Rect& area) {
    QK_Point origin;
    window.WndToScreen(origin);  // A round trip, after which the server has drawn what it was sent.
    return TestDisplay().Capture(Scaled(Shifted(area, origin), window.PixelScaleFactor()));
}

bool SamePixels(const QK_BaseImage& a, const QK_BaseImage& b) {
    // The bounds are compared first, so that memcmp runs over pictures of equal size.
    return a.Image()->Bounds() == b.Image()->Bounds() &&
           std::memcmp(a.Bits(), b.Bits(), size_t(a.RowBytes()) * a.Height()) == 0;
}

}  // namespace

QK_BaseImage Screenshot(QK_Wnd* window, int margin) {
    constexpr int kPauseMicroseconds = 30000;
    constexpr int kMostTries = 20;  // Animations never stop.
    // A window may close itself while events are handled, as an export window does when it is done.
    const WeakPtr<QK_Wnd> open = window;
    QK_Rect area = window->Bounds();
    // A negative inset enlarges the area: a margin of 10 adds 10 points on each side.
    area.InsetBy(-margin, -margin);
    Settle();
    if (!open)
        return {};
    QK_BaseImage shot = Capture(*window, area);
    // Compares shots at least 30 ms apart until two in a row match. The 20 pauses add up to 0.6 s,
    // besides the time for settling and capturing; after that the latest shot is returned even if
    // the picture still changes.
    for (int tries = 0; tries < kMostTries; ++tries) {
        usleep(kPauseMicroseconds);
        Settle();
        if (!open)
            break;
        const QK_BaseImage previous = std::exchange(shot, Capture(*window, area));
        if (SamePixels(previous, shot))
            break;
    }
    return shot;
}

std::string SaveScreenshot(QK_Wnd* window, const std::string& name, int margin) {
    const QK_Path path = BuildPath("screenshots/" + name + ".png");
    path.Parent().CreateDirs();
    const QK_BaseImage shot = Screenshot(window, margin);
    // A width of 0 means that the window closed before the first capture. The path is returned all
    // the same.
    if (shot.Width() > 0) {
        EXPECT_EQ(QK_ImageIo::SaveImage(path, &shot, QK_ImageIo::Format_PNG, 0), kResultOk);
    }
    return path.Std();
}

rgb_color ColorOnScreen(Spot spot) {
    const QK_BaseImage pixel = Capture(*spot.window, RectAt(spot.where, {1, 1}));
    // The bytes lie in memory as alpha, red, green, blue, while rgb_color takes alpha last.
    const uint8_t* argb = pixel.Bits();
    return {argb[1], argb[2], argb[3], argb[0]};
}

bool ComesToShow(Spot spot, rgb_color color) {
    return WaitFor([&] { return ColorOnScreen(spot) == color; });
}
