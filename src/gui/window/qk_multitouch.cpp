/*
 * Turns frames of touch data into messages for the input device window. Touched looks up the
 * device, lets ReportedState filter the fingers, follows the touch from begin to end and queues
 * one message for the frame. SendNext posts a single message to the main thread, and the posted
 * task calls it again once that one is delivered. QK_App creates and destroys the shared object
 * and installs it as the listener.
 */
#include "gui/window/qk_multitouch.h"

#include <algorithm>
#include <memory>

#include "base/message/qk_notification_center.h"
#include "base/thread/main_thread.h"
#include "gui/window/event_scope.h"
#include "gui/window/framework_messages.h"
#include "gui/window/qk_app.h"
#include "gui/window/qk_wnd.h"

namespace {

constexpr size_t kMaxDevices = 8;
constexpr int kMaxFingersTouching = 10;
constexpr double kDoubleTouchSeconds = 0.5;

std::unique_ptr<QK_Multitouch> gMultitouch;

void DescribeFinger(QK_Message& message, int index, const TouchFinger& finger, TouchFinger::State state,
                    const TouchDevice& device) {
    message.Set(FingerKey("FingerID", index), finger.id);
    // On a pad that starts at 10 and is 200 wide, a finger at 60 gives 0.25.
    message.Set(FingerKey("X", index), device.isDisplay ? finger.x : (finger.x - device.x) / device.width);
    message.Set(FingerKey("Y", index), device.isDisplay ? finger.y : (finger.y - device.y) / device.height);
    message.Set(FingerKey("Width", index), finger.width);
    message.Set(FingerKey("Height", index), finger.height);
    message.Set(FingerKey("Sensitivity", index), finger.sensitivity);
    message.Set(FingerKey("Orientation", index), finger.orientation);
    message.Set(FingerKey("Confidence", index), finger.confident);
    message.Set(FingerKey("TouchState", index), static_cast<int>(state));
}

}  // namespace

QK_String FingerKey(const char* name, int index) {
    return QK_String::StringWithFormat("%s_%d", name, index);
}

int QK_App::InitMultiTouch() {
    ShutdownMultiTouch();
    gMultitouch = std::make_unique<QK_Multitouch>();
    gMultitouchAvailable = true;
    TouchListener::Install(gMultitouch.get());
    return 0;
}

void QK_App::UpdateTouchHitRects(const QK_Rect& rect, bool remove) {
    if (gMultitouch)
        gMultitouch->SetHitRect(rect, remove);
}

void QK_App::ShutdownMultiTouch() {
    // Take the listener out before the object goes, or it would point at a destroyed one.
    TouchListener::Install(nullptr);
    gMultitouch.reset();
    gMultitouchAvailable = false;
    gMultitouchTabletAttached = false;
}

QK_Multitouch* QK_Multitouch::Shared() {
    return gMultitouch.get();
}

// The pointer holds only until fDevices next changes, so look it up anew for each use.
const QK_Multitouch::Device* QK_Multitouch::FindDevice(int id) const {
    const auto found =
        std::ranges::find_if(fDevices, [id](const Device& device) { return device.description.id == id; });
    return found != fDevices.end() ? &*found : nullptr;
}

void QK_Multitouch::DeviceAttached(const TouchDevice& device) {
    // Devices beyond the limit are not recorded, so FindDevice returns null for them and their
    // touches are turned down.
    if (fDevices.size() >= kMaxDevices)
        return;
    fDevices.push_back({device});
    DevicesChanged();
}

void QK_Multitouch::DeviceDetached(int deviceID) {
    std::erase_if(fDevices, [deviceID](const Device& device) { return device.description.id == deviceID; });
    DevicesChanged();
}

void QK_Multitouch::DevicesChanged() const {
    // Set the flag before posting, so that observers read the new value.
    QK_App::gMultitouchTabletAttached = !fDevices.empty();
    QK_NotificationCenter::SharedCenter()->PostNotification(NOTIFY_TOUCH_DEVICES_CHANGED);
}

// Pads are left as they are. A display attached after this call starts without a hit rect and
// listens across the whole window.
void QK_Multitouch::SetHitRect(const QK_Rect& rect, bool remove) {
    for (Device& device : fDevices) {
        if (device.description.isDisplay) {
            device.listening = !remove;
            device.hitRect = rect;
        }
    }
}

bool QK_Multitouch::WantsTouch(int deviceID, const TouchFinger& finger, const NativeWindow& window) {
    const Device* device = FindDevice(deviceID);
    const QK_Wnd* receiver = QK_App::gInputDeviceWnd;
    if (!device || !device->listening || !receiver)
        return false;
    // A pad's touches have no place on the screen, so neither the window nor a hit rect is
    // compared.
    if (!device->description.isDisplay)
        return true;
    const QK_Point where(static_cast<int>(finger.x), static_cast<int>(finger.y));
    return receiver->PlatformWindow() == &window && (!device->hitRect || device->hitRect->Contains(where));
}

/// kNone for a finger that is left out. A held finger that was not seen to go down is a new touch.
TouchFinger::State QK_Multitouch::ReportedState(const TouchFinger& finger) {
    // Strike the finger off even if it is not confident, or its ID would stay behind and a later
    // held finger with that ID would pass for an old one.
    if (finger.state == TouchFinger::kUp)
        std::erase(fFingersDown, finger.id);
    if (!finger.confident)
        return TouchFinger::kNone;
    if (finger.state != TouchFinger::kDown && finger.state != TouchFinger::kHeld)
        return finger.state;
    if (std::ranges::find(fFingersDown, finger.id) != fFingersDown.end())
        return finger.state;
    // If finger 7 goes down without confidence and is confident in the next frame, it arrives here
    // as held and is reported as down.
    fFingersDown.push_back(finger.id);
    return TouchFinger::kDown;
}

void QK_Multitouch::NoteNewTouch() {
    const double now = QK_Stopwatch::Now();
    if (fState == kTouchEnded) {
        fState = kTouchBegan;
        fDoubleTouch = false;
        fLastTouchTime = fThisTouchTime;
        fThisTouchTime = now;
    }
    // Touches that begin at 10.0 and 10.3 make a double touch; one that begins at 11.0 does not.
    // The second test lets further fingers of the same touch set the mark only shortly after it
    // began.
    if (fThisTouchTime - fLastTouchTime < kDoubleTouchSeconds && now - fThisTouchTime < kDoubleTouchSeconds)
        fDoubleTouch = true;
}

void QK_Multitouch::Touched(int deviceID, const std::vector<TouchFinger>& fingers) {
    const Device* device = FindDevice(deviceID);
    if (!device || !QK_App::gInputDeviceWnd)
        return;
    // The began state lasts for one frame. Fingers that join later do not restart the touch, since
    // NoteNewTouch begins one only from the ended state.
    if (fState == kTouchBegan)
        fState = kTouchContinues;
    QK_Message message(MSG_INPUT_DEVICE);
    message.Set("DeviceType", kMultitouchDeviceType);
    message.Set("IntegratedDisplay", device->description.isDisplay);

    int described = 0;
    int touching = 0;
    bool changed = false;
    for (const TouchFinger& finger : fingers) {
        const TouchFinger::State state = ReportedState(finger);
        if (state == TouchFinger::kNone)
            continue;
        DescribeFinger(message, described++, finger, state, device->description);
        changed |= state != TouchFinger::kHeld;
        if (state == TouchFinger::kDown)
            NoteNewTouch();
        // Lifted fingers are described but do not count towards the limit.
        if (state != TouchFinger::kUp && ++touching == kMaxFingersTouching)
            break;
    }
    // This comes before the early return, so a frame without fingers still ends the touch, though
    // it sends no message.
    if (touching == 0)
        fState = kTouchEnded;
    if (described == 0)
        return;

    message.Set("FingerCount", described);
    message.Set("FingersTouching", touching);
    message.Set("FingerChange", changed);
    message.Set("MultitouchState", fState);
    message.Set("DeviceHeight", device->description.height);
    message.Set("DoubleTouch", fDoubleTouch);
    fQueue.push_back(std::move(message));
    SendNext();
}

void QK_Multitouch::SendNext() {
    if (fMessageOnItsWay || fQueue.empty())
        return;
    // Frames that change no finger's state are dropped while newer ones wait. From move, move,
    // down, move, both leading moves go and the down is sent.
    while (fQueue.size() > 1 && !fQueue.front().GetBool("FingerChange"))
        fQueue.pop_front();

    fMessageOnItsWay = PostToMainThread([self = WeakPtr<QK_Multitouch>(this), message = fQueue.front()]() mutable {
        if (QK_Wnd* window = QK_App::gInputDeviceWnd; window && self) {
            const EventScope scope(window);
            window->SendMessage(&message);
        }
        // The window's handler may have shut multitouch down, so test again.
        if (!self)
            return;
        // Clear the flag first, or SendNext would return at once.
        self->fMessageOnItsWay = false;
        self->SendNext();
    });
    fQueue.pop_front();
}
