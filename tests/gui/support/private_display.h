#pragma once

#include <sys/types.h>

#include <vector>

#include "gfx/image/qk_base_image.h"
#include "tests/support/temp_dir.h"

/// An X server with a window manager for this process alone, so that tests that run side by side never share the
/// pointer, the keyboard or the clipboard. It sets DISPLAY, and ends with the object or the process.
class PrivateDisplay {
public:
    static constexpr int kWidth = 1920;
    static constexpr int kHeight = 1200;

    PrivateDisplay();
    ~PrivateDisplay();

    bool IsUp() const { return fIsUp; }
    /// What the screen shows in a rectangle of device pixels. Beyond the screen it is transparent.
    QK_BaseImage Capture(const QK_Rect& area) const;

private:
    void Spawn(const std::vector<std::string>& arguments);

    TempDir fFolder;
    std::vector<pid_t> fChildren;
    bool fIsUp = false;
};
