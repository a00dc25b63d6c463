#pragma once

#include <functional>

#include "base/message/qk_handler.h"
#include "base/message/qk_message.h"

/// A handler that gives every message to a function.
class FunctionHandler : public QK_Handler {
public:
    explicit FunctionHandler(std::function<void(QK_Message&)> handle) : fHandle(std::move(handle)) {}

    void HandleMessage(QK_Message* message) override { fHandle(*message); }

private:
    std::function<void(QK_Message&)> fHandle;
};
