#pragma once

#include <mutex>
#include <utility>

/// A function that one thread may replace while others call it.
template <class Function>
class Hook {
public:
    /// Returns the function that it replaces.
    Function Set(Function function) {
        const std::lock_guard lock(fMutex);
        return std::exchange(fFunction, std::move(function));
    }

    /// A copy, so that no lock is held during the call.
    Function Get() const {
        const std::lock_guard lock(fMutex);
        return fFunction;
    }

private:
    mutable std::mutex fMutex;
    Function fFunction;
};
