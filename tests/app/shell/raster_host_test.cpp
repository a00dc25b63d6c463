#include <gtest/gtest.h>

#include "app/shell/raster_host.h"
#include "platform/native_window.h"
#include "raster3d/pb_host.h"
#include "raster3d/pb_window.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/probe_view.h"
#include "tests/gui/support/real_input.h"

// The 3D library's window, screen and input helpers on the real desktop.

class RasterHostTest : public GuiTest {};

TEST_F(RasterHostTest, WindowsScreensAndInputReachTheLibrary) {
    const RasterHostInstallation installed;
    auto* view = new ProbeView(QK_Rect(0, 0, 199, 99));
    QK_Wnd* window = ShowInWindow(view);
    AwaitWindow(window);
    void* native = window->PlatformWindow();

    EXPECT_EQ(PB_GetFocusWindow(), native);
    EXPECT_TRUE(PB_IsWindowVisible(native));
    EXPECT_EQ(PB_GetScreenDepth(), 32);
    CPB_Rect screen;
    ASSERT_TRUE(PB_GetScreenClientRect(&screen));
    EXPECT_GT(screen.Width(), 0);
    char title[] = "Lit ball";
    char back[16] = {};
    EXPECT_TRUE(PB_SetWindowTitle(native, title));
    EXPECT_TRUE(PB_GetWindowTitle(native, back, sizeof back));
    EXPECT_STREQ(back, "Lit ball");
    EXPECT_TRUE(PB_SetMinWindowSize(native, 150, 120));
    EXPECT_EQ(window->PlatformWindow()->ContentMinimum().x, 150);

    // The view's colour, read back from the screen through the window's coordinates.
    CPB_Point inside{50, 50};
    PB_WindowToScreen(native, &inside);
    int r = 0, g = 0, b = 0;
    ASSERT_TRUE(PB_GetScreenPixel(inside.x, inside.y, r, g, b));
    EXPECT_EQ(r * 1000000 + g * 1000 + b, 200060020);
    PB_ScreenToWindow(native, &inside);
    EXPECT_EQ(inside.x, 50);

    // Clicks and keys are queued for the library, and can be flushed.
    PB_FlushMouseAndKeyboard();
    RealClick(Spot(view, {20, 30}));
    ASSERT_TRUE(WaitFor([] { return PB_MouseUpsPending(0); }));
    EXPECT_TRUE(PB_MouseDownsPending(0));
    CPB_Point mouse;
    EXPECT_TRUE(PB_GetMouse(native, &mouse));
    EXPECT_EQ(mouse.x, 20);
    EXPECT_EQ(mouse.y, 30);
    PB_FlushMouse();
    EXPECT_FALSE(PB_MouseDownsPending(0));
    // A right click is no left one: it stays queued for whoever asks for the right button.
    RealClick(Spot(view, {20, 30}), BUTTON_RIGHT);
    ASSERT_TRUE(WaitFor([] { return PB_GetHost()->EventPending(1u << SPB_HostEvent::kRightUp); }));
    EXPECT_FALSE(PB_MouseDownsPending(0));
    EXPECT_FALSE(PB_MouseUpsPending(0));
    EXPECT_TRUE(PB_GetHost()->EventPending(1u << SPB_HostEvent::kRightDown));
    PB_FlushMouse();
    EXPECT_FALSE(PB_GetHost()->EventPending(kPB_MouseEvents));
    RunBeside({"xdotool", "keydown", "shift", "keydown", "a"});
    EXPECT_TRUE(WaitFor([] { return PB_ShiftKeyDown() && PB_KeyDown(0); }));  // 0 is the key of "a"
    EXPECT_TRUE(PB_KeyDownsPending());
    RunBeside({"xdotool", "keyup", "a", "keyup", "shift"});
    EXPECT_TRUE(WaitFor([] { return !PB_ShiftKeyDown() && !PB_KeyDown(0) && PB_KeyUpsPending(); }));
    PB_FlushKeyboard();
    EXPECT_FALSE(PB_AnyMessagesPending() && PB_KeyDownsPending());
}
