#pragma once

#include <optional>
#include <vector>

#include "platform/native_menu.h"

/// A menu bar as the desktop's own menu bar mirrors it. The view given to QK_Layer::AddMenuBar derives from this too.
class QK_MenuSource {
public:
    /// One submenu for each menu. Shortcuts are as the menus hold them: in either case, and with Command implied.
    virtual std::vector<NativeMenuItem> DescribeMenus() = 0;
    /// Nothing when no item has that code.
    virtual std::optional<NativeMenuState> StateOfItem(int code) = 0;

protected:
    ~QK_MenuSource() = default;
};
