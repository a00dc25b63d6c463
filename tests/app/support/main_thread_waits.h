#pragma once

#include <chrono>
#include <condition_variable>
#include <cstdio>
#include <cstdlib>
#include <mutex>
#include <thread>

#include "base/message/qk_handler.h"
#include "base/message/qk_notification_center.h"
#include "engine/layer/base/layer_codes.h"

/// Ends the test program with a message when the step in its scope has not returned in time, so that a step that
/// would wait forever fails at once instead.
class HangGuard {
public:
    explicit HangGuard(const char* step)
        : fWatch([step](std::stop_token stop) {
              constexpr auto kPatience = std::chrono::seconds(60);
              std::mutex lock;
              std::condition_variable_any woken;
              std::unique_lock held(lock);
              woken.wait_for(held, stop, kPatience, [] { return false; });
              if (stop.stop_requested())
                  return;
              std::fprintf(stderr, "%s did not return: it waits for something that never comes\n", step);
              std::_Exit(EXIT_FAILURE);
          }) {}

private:
    std::jthread fWatch;
};

/// Hears of renamed layers, as the layer settings do while they are open. A layer script that renames a layer on a
/// render thread then waits for the main thread to deliver the notice.
class RenameObserver : public QK_Handler {
public:
    RenameObserver() { QK_NotificationCenter::SharedCenter()->AddObserver(this, NOTIFY_LAYER_RENAMED); }
    ~RenameObserver() override { QK_NotificationCenter::SharedCenter()->RemoveObserver(this); }
    void HandleMessage(QK_Message*) override { ++fHeard; }

    int fHeard = 0;
};
