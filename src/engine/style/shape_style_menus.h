#pragma once

#include <span>

/// One line of an effect menu.
struct ShapeStyleMenuItem {
    enum Kind { kItem, kCheckedItem, kDisabledHeading, kSeparator };

    Kind kind;
    const char* text;  ///< A key of the string table with its default text; null for a separator.
    int command;       ///< What CreateShapeStyleFromMenu takes.
};

/// The contents of an effect menu, for the application to build a real menu from.
struct ShapeStyleMenu {
    const char* title;
    std::span<const ShapeStyleMenuItem> items;
};

ShapeStyleMenu FillStyleMenu();
ShapeStyleMenu LineStyleMenu();
