#include "base/message/settings_merge.h"

#include <map>
#include <set>
#include <string>
#include <string_view>
#include <vector>

#include "base/message/qk_message.h"
#include "base/text/ascii.h"

namespace {

/// The setting that a key is part of: a numbered list's keys, and the "_sec" key kept beside each, are one.
std::string SettingOf(std::string_view key) {
    if (key.ends_with("_sec"))
        key.remove_suffix(4);
    while (!key.empty() && IsAsciiDigit(key.back()))
        key.remove_suffix(1);
    return std::string(key);
}

using KeysBySetting = std::map<std::string, std::vector<std::string>>;

/// The keys of `message` by the setting each belongs to, in its order.
KeysBySetting KeysOf(const QK_Message& message) {
    KeysBySetting keys;
    for (int index = 0; index < message.CountKeys(); ++index)
        keys[SettingOf(message.GetKeyName(index))].emplace_back(message.GetKeyName(index));
    return keys;
}

const std::vector<std::string>& KeysOf(const std::string& setting, const KeysBySetting& keys) {
    static const std::vector<std::string> kNone;
    const auto found = keys.find(setting);
    return found == keys.end() ? kNone : found->second;
}

/// Whether `a` and `b` hold the setting differently, its keys or their values.
bool Differ(const std::string& setting, const QK_Message& a, const KeysBySetting& keysOfA, const QK_Message& b,
            const KeysBySetting& keysOfB) {
    for (const auto* keys : {&keysOfA, &keysOfB}) {
        for (const std::string& key : KeysOf(setting, *keys)) {
            if (!a.SameValue(key.c_str(), b))
                return true;
        }
    }
    return false;
}

}  // namespace

QK_Message MergeSettings(const QK_Message& ours, const QK_Message& base, const QK_Message& onDisk) {
    const KeysBySetting keysOfOurs = KeysOf(ours);
    const KeysBySetting keysOfBase = KeysOf(base);
    const KeysBySetting keysOnDisk = KeysOf(onDisk);
    std::set<std::string> settings;
    for (const auto* keys : {&keysOfBase, &keysOnDisk}) {
        for (const auto& [setting, unused] : *keys)
            settings.insert(setting);
    }
    QK_Message merged(ours);
    for (const std::string& setting : settings) {
        if (Differ(setting, ours, keysOfOurs, base, keysOfBase) ||
            !Differ(setting, onDisk, keysOnDisk, base, keysOfBase))
            continue;
        for (const std::string& key : KeysOf(setting, keysOfOurs))
            merged.Remove(key.c_str());
        for (const std::string& key : KeysOf(setting, keysOnDisk))
            merged.CopyValue(key.c_str(), onDisk);
    }
    return merged;
}
