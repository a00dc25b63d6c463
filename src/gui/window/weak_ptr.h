#pragma once

#include <memory>

/// An object that WeakPtr can point to. Almost any message may close a window or delete a view, so code that sends
/// one and then carries on holds its windows, layers and views that way.
class Watchable {
public:
    Watchable(const Watchable&) = delete;
    Watchable& operator=(const Watchable&) = delete;

protected:
    Watchable() = default;
    ~Watchable() { EndWatches(); }
    /// Every WeakPtr reads null from now on.
    void EndWatches() { *fAlive = false; }

private:
    template <class T>
    friend class WeakPtr;
    std::shared_ptr<bool> fAlive = std::make_shared<bool>(true);
};

/// A pointer that reads null once its object has been deleted. Any thread may copy one; the main thread reads it.
template <class T>
class WeakPtr {
public:
    WeakPtr() = default;
    WeakPtr(T* object) : fObject(object), fAlive(object ? static_cast<const Watchable*>(object)->fAlive : nullptr) {}

    T* Get() const { return fAlive && *fAlive ? fObject : nullptr; }
    operator T*() const { return Get(); }
    T* operator->() const { return Get(); }

private:
    T* fObject = nullptr;
    std::shared_ptr<const bool> fAlive;
};
