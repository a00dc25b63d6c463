#pragma once

#include <initializer_list>

#include "tests/gui/support/fake_clock.h"
#include "tests/gui/support/gui_test.h"
#include "tests/gui/support/synthetic_input.h"

class QK_LayoutView;

/// A test of controls, for which time stands still until fClock advances.
class WidgetTest : public GuiTest {
protected:
    /// The codes that have reached the application since the last call.
    std::vector<int> TakeCodes();

    FakeClock fClock;
};

QK_LayoutView* ColumnOf(std::initializer_list<QK_View*> views);
/// The views in a column, in a window of the given size or more, in which Tab moves the focus.
QK_Wnd* ShowColumn(std::initializer_list<QK_View*> views, QK_Point size = {300, 200});
/// A copy of what the view has painted.
std::vector<uint32_t> PixelsOf(QK_View* view);
