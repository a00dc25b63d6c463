#pragma once

#include <optional>
#include <string>
#include <vector>

/// What the user has set up for all programs. None of it needs the desktop to have started.
class UserSettings {
public:
    enum class Length { kNone, kShort, kLong };

    struct Proxy {
        std::string host;
        int port = 0;
    };

    /// Such as "de-CH", the most wanted first.
    static std::vector<std::string> Languages();
    /// Makes Languages answer `languages` in place of the desktop, for tests; nullopt restores the desktop's. The
    /// desktop's list is read once, when it starts, and not from the environment that a test sets up later.
    static void ReplaceLanguages(std::optional<std::vector<std::string>> languages);
    /// Local time, written as the user likes it; `seconds` count from 1970.
    static std::string FormatDateTime(long long seconds, Length date, Length time);
    /// The proxy for "http" or "https".
    static std::optional<Proxy> ProxyFor(const std::string& scheme);

    // Folders; they need not exist.
    static std::string ConfigFolder();
    static std::string DataFolder();
    static std::string DocumentsFolder();
};
