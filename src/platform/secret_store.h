#pragma once

#include <optional>
#include <string>

/// Passwords and tokens, by name, in the desktop's secret service. Where there is none they are held in memory until
/// the program ends. Any thread may call; a call can block while the user unlocks the store.
class SecretStore {
public:
    static std::optional<std::string> Load(const std::string& name);
    /// Returns whether the secret will outlast the process.
    static bool Save(const std::string& name, const std::string& secret);
    static void Remove(const std::string& name);
};
