#pragma once

#include <vector>

#include "base/thread/qk_stopwatch.h"

class QK_Handler;
class QK_Message;

enum QKGestureRecognizerState : int { kGesturePossible = 0, kGestureRecognized = 3 };

/// Watches touch messages for one gesture, and tells a handler when it is complete.
class QK_GestureRecognizer {
public:
    /// Times are seconds since the recognizer was made.
    struct FingerState {
        int id = -1;
        float startTime = 0;
        float endTime = 0;
        bool down = true;
    };

    QK_GestureRecognizer() { fStopwatch.Start(); }
    virtual ~QK_GestureRecognizer() = default;

    virtual const char* Type() const { return ""; }
    /// Answers whether this message completed the gesture.
    virtual bool HandleTouches(const QK_Message* /*touches*/) { return false; }
    virtual void Reset();
    virtual void CancelTouches() { Reset(); }

    bool IsEnabled() const { return fEnabled; }
    void SetEnabled(bool enabled);
    int State() const { return fState; }
    void SetState(int state) { fState = state; }
    QK_Handler* Handler() const { return fHandler; }
    void SetHandler(QK_Handler* handler) { fHandler = handler; }
    int GestureStateMessageID() const { return fStateMessageID; }
    /// Only a positive code is sent.
    void SetGestureStateMessageID(int what) { fStateMessageID = what; }
    /// The message has the recognizer under "GestureRecognizer".
    virtual void SendStateMessage();

    FingerState* TouchWithID(int id);

protected:
    /// Notes when the fingers of a message went down and up.
    void TrackFingers(const QK_Message& touches);

    std::vector<FingerState> fFingers;

private:
    bool fEnabled = true;
    QK_Handler* fHandler = nullptr;
    int fStateMessageID = 0;
    int fState = kGesturePossible;
    QK_Stopwatch fStopwatch;
};

/// Five fingers, held for one to four seconds and lifted.
class QK_FiveFingerHoldGestureRecognizer : public QK_GestureRecognizer {
public:
    const char* Type() const override { return "FiveFingerHold"; }
    bool HandleTouches(const QK_Message* touches) override;

private:
    bool UpdateState();
};
