/*
 * Follows fingers through touch messages and recognizes a five-finger hold. HandleTouches first
 * updates the finger records, and UpdateState then judges them all afresh. A completed gesture
 * sets the state, messages the handler and clears the records for the next one.
 */
#include "gui/window/qk_gesture_recognizer.h"

#include <algorithm>

#include "base/message/qk_handler.h"
#include "gui/window/qk_multitouch.h"

void QK_GestureRecognizer::Reset() {
    fState = kGesturePossible;
    fFingers.clear();
}

void QK_GestureRecognizer::SetEnabled(bool enabled) {
    fEnabled = enabled;
    // Fingers gathered so far are dropped, so no gesture spans a switch on or off.
    Reset();
}

void QK_GestureRecognizer::SendStateMessage() {
    if (!fHandler || fStateMessageID <= 0)
        return;
    QK_Message message(fStateMessageID);
    message.SetPtr("GestureRecognizer", this);
    fHandler->SendMessage(&message);
}

QK_GestureRecognizer::FingerState* QK_GestureRecognizer::TouchWithID(int id) {
    // The result points into fFingers, so it holds only until the list grows or is cleared.
    const auto found = std::ranges::find(fFingers, id, &FingerState::id);
    return found != fFingers.end() ? &*found : nullptr;
}

void QK_GestureRecognizer::TrackFingers(const QK_Message& touches) {
    const float now = fStopwatch.ElapsedTime();
    for (int index = 0; index < touches.GetInt("FingerCount"); ++index) {
        int id = 0;
        int state = TouchFinger::kNone;
        if (!touches.Get(FingerKey("FingerID", index), &id) || !touches.Get(FingerKey("TouchState", index), &state))
            continue;
        FingerState* finger = TouchWithID(id);
        // A finger first seen as held is timed from now, since its real start is unknown. A new
        // press with a known ID starts that record over.
        if (!finger && (state == TouchFinger::kDown || state == TouchFinger::kHeld)) {
            fFingers.push_back({.id = id, .startTime = now});
        } else if (finger && state == TouchFinger::kDown) {
            *finger = {.id = id, .startTime = now};
        } else if (finger && state == TouchFinger::kUp) {
            finger->endTime = now;
            finger->down = false;
        }
    }
}

bool QK_FiveFingerHoldGestureRecognizer::HandleTouches(const QK_Message* touches) {
    if (!IsEnabled())
        return false;
    if (touches)
        TrackFingers(*touches);
    return UpdateState();
}

bool QK_FiveFingerHoldGestureRecognizer::UpdateState() {
    constexpr int kFingers = 5;
    constexpr float kShortestHold = 1;
    constexpr float kLongestHold = 4;
    int down = 0;
    int lifted = 0;
    int good = 0;
    for (const FingerState& finger : fFingers) {
        const float hold = finger.endTime - finger.startTime;
        if (finger.down) {
            ++down;
        } else if (hold > kLongestHold) {
            return false;
        } else {
            ++lifted;
            // Five fingers down at 2.0 and up at 3.5 have held 1.5 seconds each, so good reaches
            // 5. If one went up at 2.4, it counts as lifted but not good, and the records are
            // cleared once no finger is down.
            good += hold >= kShortestHold;
        }
    }

    const bool recognized = good == kFingers;
    if (recognized) {
        // State and message come before Reset, which puts the state back to possible; a handler
        // that reads State() after that no longer sees the recognition.
        SetState(kGestureRecognized);
        SendStateMessage();
    }
    if (recognized || down == 0 || down > kFingers || lifted > kFingers)
        Reset();
    return recognized;
}
