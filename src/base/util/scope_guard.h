#pragma once

#include <type_traits>
#include <utility>

/// Runs an action when the scope ends: `ScopeGuard closer([&] { fclose(file); });`
template <class Action>
class [[nodiscard]] ScopeGuard {
public:
    explicit ScopeGuard(Action action) : fAction(std::move(action)) {}
    ScopeGuard(const ScopeGuard&) = delete;
    ScopeGuard& operator=(const ScopeGuard&) = delete;
    ~ScopeGuard() {
        if (fArmed)
            fAction();
    }

    /// The action will not run.
    void Dismiss() { fArmed = false; }

private:
    Action fAction;
    bool fArmed = true;
};

/// Puts a variable's value back when the scope ends: `ScopedValue busy(fBusy, true);`
template <class T>
class [[nodiscard]] ScopedValue {
public:
    explicit ScopedValue(T& variable) : fVariable(variable), fSaved(variable) {}
    ScopedValue(T& variable, std::type_identity_t<T> value)
        : fVariable(variable), fSaved(std::exchange(variable, std::move(value))) {}
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;
    ~ScopedValue() { fVariable = std::move(fSaved); }

private:
    T& fVariable;
    T fSaved;
};
