/*
 * Keeps a list of observers for each code and calls them on the main thread when that code is
 * posted. A post copies the list under the lock, releases it, and then looks each observer up
 * again just before its call. Observers may therefore add or remove themselves, or others, while a
 * delivery runs. One removed by an earlier observer is skipped, and one added meanwhile waits for
 * the next post.
 */
#include "base/message/qk_notification_center.h"

#include <algorithm>
#include <map>
#include <mutex>
#include <vector>

#include "base/message/qk_handler.h"
#include "base/message/qk_message.h"
#include "base/thread/main_thread.h"

/// The observers of each code. Its lock is never held during a delivery.
class QK_NotificationCenter::Registry {
public:
    void Add(QK_Handler* observer, int code) {
        const std::lock_guard lock(fMutex);
        std::vector<QK_Handler*>& observers = fObservers[code];
        // A second registration for the same code is ignored, so an observer is called once for
        // each post and one removal is enough.
        if (std::ranges::count(observers, observer) == 0)
            observers.push_back(observer);
    }

    void Remove(QK_Handler* observer, const int* code) {
        const std::lock_guard lock(fMutex);
        // Lists that become empty stay in the map; `Deliver` treats them like a code that nobody
        // observes.
        for (auto& [observedCode, observers] : fObservers) {
            if (!code || *code == observedCode)
                std::erase(observers, observer);
        }
    }

    /// Calls `send` on the main thread for each observer that is still registered when its turn comes.
    void Deliver(int code, const std::function<void(QK_Handler&)>& send) {
        const std::vector<QK_Handler*> observers = ObserversOf(code);
        if (observers.empty())
            return;
        // The lambda holds references to locals of this call, which relies on `RunOnMainThread`
        // not returning before the lambda has run or been dropped.
        RunOnMainThread([&] {
            for (QK_Handler* observer : observers) {
                if (std::ranges::count(ObserversOf(code), observer) > 0)
                    send(*observer);
            }
        });
    }

private:
    // Returns a copy so that the lock is free again before any observer runs. The mutex is not
    // recursive, and an observer that registers or removes itself would otherwise block on it.
    std::vector<QK_Handler*> ObserversOf(int code) {
        const std::lock_guard lock(fMutex);
        const auto found = fObservers.find(code);
        return found == fObservers.end() ? std::vector<QK_Handler*>() : found->second;
    }

    std::mutex fMutex;
    std::map<int, std::vector<QK_Handler*>> fObservers;
};

QK_NotificationCenter* QK_NotificationCenter::SharedCenter() {
    // Never destroyed: static objects remove themselves as the process ends.
    static auto* const center = new QK_NotificationCenter;
    return center;
}

QK_NotificationCenter::QK_NotificationCenter() : fRegistry(std::make_unique<Registry>()) {}

QK_NotificationCenter::~QK_NotificationCenter() = default;

void QK_NotificationCenter::AddObserver(QK_Handler* observer, int code) {
    if (observer)
        fRegistry->Add(observer, code);
}

void QK_NotificationCenter::RemoveObserver(QK_Handler* observer, const int* code) {
    fRegistry->Remove(observer, code);
}

void QK_NotificationCenter::PostNotification(int code) {
    fRegistry->Deliver(code, [code](QK_Handler& observer) { observer.SendMessage(code); });
}

// A post from the main thread passes one and the same object to all observers, so what one writes
// into it can be seen by the next and by the poster.
void QK_NotificationCenter::PostNotification(QK_Message& message) {
    const bool fromWorker = !QK_IsMainThread();
    fRegistry->Deliver(message.fWhat, [&](QK_Handler& observer) {
        // A worker's message stays the worker's: each observer gets a copy.
        QK_Message copy = fromWorker ? message : QK_Message();
        observer.SendMessage(fromWorker ? &copy : &message);
    });
}
