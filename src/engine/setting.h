#pragma once

#include <span>
#include <variant>

#include "base/math/rgb_color.h"
#include "base/text/qk_string.h"

class QK_Message;

/// Ties a variable to its preference key, and remembers the value that it had at first as its default.
class Setting {
public:
    enum Writing { kAlwaysWritten, kWrittenUnlessDefault, kNeverWritten };

    /// Without a key the variable is only ever reset.
    template <class Value>
    Setting(Value& variable, const char* key = nullptr, Writing writing = kAlwaysWritten)
        : fSlot(Slot<Stored<Value>>{&variable, variable}), fKey(key), fWriting(writing) {}

    void Reset() const;
    /// A missing key leaves the variable as it is.
    void Load(const QK_Message& prefs) const;
    void Save(QK_Message& prefs) const;

private:
    template <class Value>
    using Stored = std::conditional_t<std::is_base_of_v<QK_String, Value>, QK_String, Value>;

    template <class Value>
    struct Slot {
        Value* variable;
        Value initial;
    };

    std::variant<Slot<bool>, Slot<int>, Slot<float>, Slot<rgb_color>, Slot<QK_String>> fSlot;
    const char* fKey;
    Writing fWriting;
};

/// Every plain value of VexoGlobals.
std::span<const Setting> EngineSettings();
