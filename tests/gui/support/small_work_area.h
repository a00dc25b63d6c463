#pragma once

#include "base/math/qk_rect.h"

/// While it lives, windows have only the top `height` points of the screen, as on a small screen or under a tall
/// panel of the desktop: it sets the work area that the window manager gives the desktop, and puts it back after.
class SmallWorkArea {
public:
    explicit SmallWorkArea(int height);
    ~SmallWorkArea();
    SmallWorkArea(const SmallWorkArea&) = delete;
    SmallWorkArea& operator=(const SmallWorkArea&) = delete;

    /// False when the desktop did not take it.
    bool IsSet() const { return fIsSet; }

private:
    QK_Rect fWhole;
    bool fIsSet = false;
};
