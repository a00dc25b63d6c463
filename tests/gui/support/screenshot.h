#pragma once

#include <string>

#include "base/math/rgb_color.h"
#include "gfx/image/qk_base_image.h"
#include "tests/gui/support/synthetic_input.h"

// All of these read the screen itself, so they see GL views, web pages, native fields and pop-ups.

/// The window's content, or with `margin` that many points around it too, in device pixels, once it has stopped
/// changing; what it last showed when it closed meanwhile, and an empty picture when it closed at once.
QK_BaseImage Screenshot(QK_Wnd* window, int margin = 0);
/// Writes that to "screenshots/`name`.png" in the build folder, to be looked at, and returns the path; writes nothing
/// for a window that closed at once.
std::string SaveScreenshot(QK_Wnd* window, const std::string& name, int margin = 0);

rgb_color ColorOnScreen(Spot spot);
/// Handles events until the spot shows the colour; false when it never does.
[[nodiscard]] bool ComesToShow(Spot spot, rgb_color color);
