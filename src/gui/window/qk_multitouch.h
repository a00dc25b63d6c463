#pragma once

#include <deque>
#include <optional>
#include <vector>

#include "base/math/qk_rect.h"
#include "base/message/qk_message.h"
#include "gui/window/weak_ptr.h"
#include "platform/touch_input.h"

/// The value of "MultitouchState".
enum : int { kTouchBegan = 1, kTouchContinues = 2, kTouchEnded = 3 };

/// The "DeviceType" of every touch message.
constexpr char kMultitouchDeviceType[] = "Wacom Multitouch";

/// The key of one finger's value: "X" and 0 give "X_0".
QK_String FingerKey(const char* name, int index);

/// Turns the frames of touch devices into MSG_INPUT_DEVICE messages for QK_App::gInputDeviceWnd. One message is on its
/// way at a time; of the frames that gather meanwhile, those that only move fingers give way to newer ones.
///
/// A message has "DeviceType", "IntegratedDisplay", "DeviceHeight", "FingerCount", "FingersTouching", "FingerChange",
/// "MultitouchState" and "DoubleTouch"; and for each finger "FingerID", "TouchState" (a TouchFinger::State), "X" and
/// "Y" (screen coordinates on a display, 0 to 1 on a pad), "Width", "Height", "Sensitivity", "Orientation",
/// "Confidence".
class QK_Multitouch final : public TouchListener, public Watchable {
public:
    /// The one that QK_App::InitMultiTouch made, or null.
    static QK_Multitouch* Shared();

    void DeviceAttached(const TouchDevice& device) override;
    void DeviceDetached(int deviceID) override;
    bool WantsTouch(int deviceID, const TouchFinger& finger, const NativeWindow& window) override;
    void Touched(int deviceID, const std::vector<TouchFinger>& fingers) override;
    void SetHitRect(const QK_Rect& rect, bool remove);

private:
    struct Device {
        TouchDevice description;
        bool listening = true;
        std::optional<QK_Rect> hitRect = {};
    };

    const Device* FindDevice(int id) const;
    void DevicesChanged() const;
    TouchFinger::State ReportedState(const TouchFinger& finger);
    void NoteNewTouch();
    void SendNext();

    std::vector<Device> fDevices;
    std::vector<int> fFingersDown;
    int fState = kTouchEnded;
    double fThisTouchTime = -1000;
    double fLastTouchTime = -1000;
    bool fDoubleTouch = false;
    std::deque<QK_Message> fQueue;
    bool fMessageOnItsWay = false;
};
