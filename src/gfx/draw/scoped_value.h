#pragma once

#include <utility>

/// Gives a variable another value until the end of the scope.
template <class T>
class ScopedValue {
public:
    ScopedValue(T& variable, T value) : fVariable(variable), fSaved(std::exchange(variable, std::move(value))) {}
    ~ScopedValue() { fVariable = std::move(fSaved); }
    ScopedValue(const ScopedValue&) = delete;
    ScopedValue& operator=(const ScopedValue&) = delete;

private:
    T& fVariable;
    T fSaved;
};
