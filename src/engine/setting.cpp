/*
 * Visits the typed slot behind a setting, so one piece of code resets, loads or saves whichever
 * type the variable has.
 */
#include "engine/setting.h"

#include "base/message/qk_message.h"

void Setting::Reset() const {
    std::visit([](const auto& slot) { *slot.variable = slot.initial; }, fSlot);
}

void Setting::Load(const QK_Message& prefs) const {
    if (fKey)
        std::visit([&](const auto& slot) { prefs.Get(fKey, slot.variable); }, fSlot);
}

void Setting::Save(QK_Message& prefs) const {
    if (!fKey || fWriting == kNeverWritten)
        return;
    const auto save = [&](const auto& slot) {
        // Removing the key also drops a value saved before the variable returned to its default.
        if (fWriting == kWrittenUnlessDefault && *slot.variable == slot.initial)
            prefs.Remove(fKey);
        else
            prefs.Set(fKey, *slot.variable);
    };
    std::visit(save, fSlot);
}
