#pragma once

#include <cstdint>
#include <functional>

#include "base/math/qk_point.h"

class NativeWindow;

/// The mouse and the keyboard as they are now, and the input events that went to our windows, kept in a queue of
/// their own: for code that asks for input rather than being told of it. The desktop's own queue can be neither
/// peeked at nor flushed, so this one answers instead. Main thread only.
class InputRecord {
public:
    /// One recorded event.
    struct Event {
        enum Kind : unsigned {
            kPress = 1,
            kRelease = 2,
            kMove = 4,  ///< with no button held
            kDrag = 8,  ///< with a button held
            kEnter = 16,
            kExit = 32,
            kKeyDown = 64,
            kKeyUp = 128,
            kAll = 255,
        };
        Kind kind = kMove;
        unsigned button = 0;  ///< BUTTON_ bits: the one that went down or up, or those held
        QK_Point where;       ///< on the screen
        NativeWindow* window = nullptr;
    };

    /// Starts recording once the desktop runs; later calls do nothing.
    static void Start();

    /// KEY_ codes of platform/input_codes.h, or a key's lower-case character.
    static bool IsKeyDown(int key);
    /// MODIFIER_ bits held now.
    static unsigned Modifiers();
    /// BUTTON_ bits held now.
    static unsigned Buttons();
    static QK_Point MouseOnScreen();
    static void WarpMouse(QK_Point where);
    static void ShowCursor(bool shown);
    /// The pen's pressure in the latest pointer event; a mouse presses with 1.
    static float Pressure();
    /// Bits per pixel of the main screen, 0 without one.
    static int ScreenDepth();
    /// 0x00RRGGBB of a point of the screen.
    static bool ScreenPixel(QK_Point where, uint32_t* rgb);

    /// Which events a question is about.
    using Wanted = std::function<bool(const Event&)>;
    /// Whether a wanted event is queued.
    static bool Pending(const Wanted& wanted);
    /// Drops the wanted events; the others stay queued.
    static void Discard(const Wanted& wanted);
    /// Takes the oldest wanted event, leaving the others queued. With `wait` it handles the desktop's events until
    /// one comes or no button is held any more.
    static bool Take(const Wanted& wanted, bool wait, Event* event);
};
