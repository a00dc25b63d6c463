#include "platform/qt/x11_buttons.h"

#include <X11/Xlib.h>
#include <X11/extensions/XI2.h>
#include <X11/extensions/XI2proto.h>
#include <xcb/xcb.h>

namespace {

constexpr uint8_t kSentBit = 0x80;  ///< marks an event that a client sent
/// Buttons 4 to 7 are the wheel's notches, each pressed and let go at once; X numbers no button above 32 in a mask.
constexpr uint32_t kFirstWheelButton = 4;
constexpr uint32_t kLastWheelButton = 7;
constexpr uint32_t kLastButton = 32;

bool Drags(uint32_t button) {
    return button >= 1 && button <= kLastButton && (button < kFirstWheelButton || button > kLastWheelButton);
}

}  // namespace

X11HeldButtons::X11HeldButtons(_XDisplay* display) {
    int firstEvent = 0;
    int firstError = 0;
    if (!display || !XQueryExtension(display, "XInputExtension", &fInputOpcode, &firstEvent, &firstError))
        fInputOpcode = -1;
}

bool X11HeldButtons::Note(const void* xcbEvent) {
    const auto* event = static_cast<const xcb_generic_event_t*>(xcbEvent);
    uint32_t button = 0;
    bool pressed = false;
    switch (event->response_type & ~kSentBit) {
        case XCB_BUTTON_PRESS:
        case XCB_BUTTON_RELEASE:
            button = static_cast<const xcb_button_press_event_t*>(xcbEvent)->detail;
            pressed = (event->response_type & ~kSentBit) == XCB_BUTTON_PRESS;
            break;
        case XCB_GE_GENERIC: {
            // The master pointer and the device under it may both report a press; the mask takes it once.
            const auto* device = static_cast<const xXIDeviceEvent*>(xcbEvent);
            if (fInputOpcode < 0 || device->extension != fInputOpcode ||
                (device->evtype != XI_ButtonPress && device->evtype != XI_ButtonRelease))
                return false;
            button = device->detail;
            pressed = device->evtype == XI_ButtonPress;
            break;
        }
        default: return false;
    }
    if (!Drags(button))
        return false;
    const bool wasHeld = AnyHeld();
    const uint32_t bit = uint32_t(1) << (button - 1);
    fHeld = pressed ? fHeld | bit : fHeld & ~bit;
    return wasHeld != AnyHeld();
}
