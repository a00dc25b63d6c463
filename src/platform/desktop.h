#pragma once

#include <functional>
#include <string>
#include <vector>

#include "base/math/qk_rect.h"

struct QK_image;
struct rgb_color;

/// The connection to the desktop. While it is open, its event loops serve the queue of base/thread/main_thread.h.
/// Like all of this library it belongs to the main thread.
class Desktop {
public:
    /// One screen, in points from the top left of the whole desktop.
    struct Screen {
        QK_Rect frame;
        QK_Rect usableFrame;  ///< Without the desktop's own bars.
    };

    /// The colours of the desktop's menus, text fields and dialogs inside our windows.
    struct Colors {
        const rgb_color& window;
        const rgb_color& text;
        const rgb_color& disabledText;
        const rgb_color& field;
        const rgb_color& fieldText;
        const rgb_color& selection;
        const rgb_color& selectedText;
    };

    /// Connects to the display. With `openGL` this also makes the context that all GL and web panes share.
    static void Start(const std::string& applicationName, bool openGL);
    /// Every window must be gone by now. Work that is still queued is dropped.
    static void Stop();
    static bool IsRunning();
    /// Has `lost` run on the main thread when the connection to the display breaks: the display has gone, or the
    /// window manager had the connection closed. Qt and the X library then end the process as soon as `lost` returns,
    /// so it may only write files; nothing of the desktop answers any more. It runs once at most.
    static void OnDisplayLost(std::function<void()> lost);

    /// Handles what is queued, without waiting.
    static void ProcessEvents();

    /// The main screen comes first. Empty while there is no connection.
    static std::vector<Screen> Screens();
    /// The modifier bits of the latest input event.
    static unsigned Modifiers();
    static void Beep();
    static void SetColors(const Colors& colors);
    /// The icon of all windows; null is the desktop's own choice.
    static void SetIcon(const QK_image* icon);

    /// Why the desktop opened no program for a file.
    enum class OpenFailure {
        kNoOpener,   ///< Its opener is not installed, or could not be started.
        kNoProgram,  ///< No program is set to open files of that kind.
        kFailed,     ///< The opener, or the program it chose, gave up.
    };
    /// Opens the file with the program that the desktop has for its kind. The opener may wait for that program to end;
    /// the process does not wait for either, and leaves them running when it ends. `failed`, when given, is called on
    /// the main thread once the opener has ended in failure.
    static void OpenFile(const std::string& path, std::function<void(OpenFailure)> failed = {});
    /// Escapes what an address cannot hold.
    static void OpenAddress(const std::string& address);
};
