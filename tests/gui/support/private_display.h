#pragma once

#include <sys/types.h>

#include <chrono>
#include <thread>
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
    /// Ends the X server, as a display that goes away does, and waits for it to be gone. The window manager goes with
    /// the object.
    void KillServer();
    /// What the screen shows in a rectangle of device pixels. Beyond the screen it is transparent.
    QK_BaseImage Capture(const QK_Rect& area) const;
    /// Stops the window manager, as a busy machine may, until the returned thread has waited for `duration`.
    [[nodiscard]] std::jthread PauseWindowManager(std::chrono::milliseconds duration) const;

private:
    /// The child's process, or -1 if it could not be made.
    pid_t Spawn(const std::vector<std::string>& arguments);
    /// Whether the child could not start, or has ended; then it is -1. A server that cannot start is not waited for.
    bool HasEnded(pid_t& child);

    TempDir fFolder;
    std::vector<pid_t> fChildren;
    pid_t fServer = -1;
    pid_t fWindowManager = -1;
    bool fIsUp = false;
};
