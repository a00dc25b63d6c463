#pragma once

#include <vector>

class NativeWindow;

/// A touch screen or pad, and the range of the positions that it reports.
struct TouchDevice {
    int id = 0;
    bool isDisplay = false;  ///< Its positions are screen coordinates.
    float x = 0;
    float y = 0;
    float width = 1;
    float height = 1;
};

struct TouchFinger {
    enum State { kNone, kDown, kHeld, kUp };
    int id = 0;
    State state = kNone;
    float x = 0;
    float y = 0;
    float width = 0;
    float height = 0;
    int sensitivity = 0;
    float orientation = 0;  ///< In degrees.
    bool confident = true;
};

/// Hears of touch devices and their fingers, on the main thread.
class TouchListener {
public:
    virtual void DeviceAttached(const TouchDevice& device) = 0;
    virtual void DeviceDetached(int deviceID) = 0;
    /// Asked at a touch's first finger. A touch that is not wanted acts as the mouse.
    virtual bool WantsTouch(int deviceID, const TouchFinger& finger, const NativeWindow& window) = 0;
    virtual void Touched(int deviceID, const std::vector<TouchFinger>& fingers) = 0;

    /// The new listener hears at once of the devices that are there. Null ends the listening.
    static void Install(TouchListener* listener);

protected:
    ~TouchListener() = default;
};
