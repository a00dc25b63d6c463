#pragma once

#include <functional>

#include "gui/window/qk_layout_view.h"

/// A message code for a control of the gallery. When it arrives, the status line shows `name` and `action` runs.
int Command(const char* name, std::function<void()> action = {});

/// One of a few small grey pictures, for buttons and tool bars.
const QK_image* SampleIcon(int index);

template <class Widget>
Widget* Add(QK_LayoutView& layout, Widget* widget, unsigned alignment = ALIGN_CENTER) {
    layout.AddChildWithOptions(widget, alignment);
    return widget;
}

// Each of these fills one box of the window; main.cpp has the table of them.
void AddButtons(QK_LayoutView& box);
void AddLabels(QK_LayoutView& box);
void AddTextFields(QK_LayoutView& box);
void AddMenus(QK_LayoutView& box);
void AddToolBar(QK_LayoutView& box);
void AddWindows(QK_LayoutView& box);
void AddRanges(QK_LayoutView& box);
void AddAnglesAndColors(QK_LayoutView& box);
void AddLists(QK_LayoutView& box);
void AddTabs(QK_LayoutView& box);
