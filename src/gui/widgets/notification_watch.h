#pragma once

#include "base/message/qk_handler.h"
#include "base/message/qk_notification_center.h"

/// Brings the notifications of one code to its owner's HandleMessage for as long as it lives.
class NotificationWatch : private QK_Handler {
public:
    NotificationWatch(QK_Handler* owner, int code) : fOwner(owner) {
        QK_NotificationCenter::SharedCenter()->AddObserver(this, code);
    }
    NotificationWatch(const NotificationWatch&) = delete;
    NotificationWatch& operator=(const NotificationWatch&) = delete;
    ~NotificationWatch() override { QK_NotificationCenter::SharedCenter()->RemoveObserver(this); }

private:
    void HandleMessage(QK_Message* message) override { fOwner->HandleMessage(message); }

    QK_Handler* fOwner;
};
