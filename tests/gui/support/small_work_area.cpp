#include "tests/gui/support/small_work_area.h"

#include <string>

#include "gui/window/qk_screen.h"
#include "tests/gui/support/gui_test.h"
#include "tests/support/run_program.h"

namespace {

/// Announces the rectangle, whose right and bottom edges lie just beyond it as those of screens do, as the desktop's
/// work area, and waits until the program sees it.
bool SetWorkArea(const QK_Rect& area) {
    const std::string value = std::to_string(area.left) + ", " + std::to_string(area.top) + ", " +
                              std::to_string(area.right - area.left) + ", " + std::to_string(area.bottom - area.top);
    if (RunProgram({"xprop", "-root", "-f", "_NET_WORKAREA", "32c", "-set", "_NET_WORKAREA", value}).status != 0)
        return false;
    return WaitFor([&] { return QK_Screen::MainScreenSafeBounds() == area; });
}

}  // namespace

SmallWorkArea::SmallWorkArea(int height) : fWhole(QK_Screen::MainScreenSafeBounds()) {
    fIsSet = SetWorkArea({fWhole.left, fWhole.top, fWhole.right, fWhole.top + height});
}

SmallWorkArea::~SmallWorkArea() {
    SetWorkArea(fWhole);
}
