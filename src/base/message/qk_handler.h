#pragma once

class QK_Message;

/// Anything that receives messages, always on the main thread. The sender keeps the message, so a handler copies what
/// it needs later. A subclass passes the codes that it does not know to the next handler of its chain.
class QK_Handler {
public:
    virtual ~QK_Handler() = default;

    /// Sends a message that has only a code.
    virtual void SendMessage(int what);
    /// The way in for every message; override it to filter or redirect.
    virtual void SendMessage(QK_Message* message) { HandleMessage(message); }
    virtual void HandleMessage(QK_Message* /*message*/) {}
};
