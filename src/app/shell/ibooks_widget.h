#pragma once

#include "base/io/qk_path.h"

/// What a widget has at its top beside the page.
inline constexpr const char* kWidgetOwnFiles[] = {"info.plist", "Default.png", "Default@2x.png"};

/// Adds to an HTML5 export what makes it an e-book widget: the property list, the cover pictures and the player.
/// The widget is called `name`, less its extension. After a failure `problem` says what went wrong.
bool MakeIBooksWidget(const QK_Path& folder, const char* name, QK_String* problem);
bool IsIBooksWidget(const QK_Path& folder);
