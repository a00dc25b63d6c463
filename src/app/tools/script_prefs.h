#pragma once

class QK_Message;

/// Where scripts keep their settings: one flat name space of the user preferences, shared with the application, so
/// scripts begin their keys with their own names. It writes no file.
class ScriptPrefs {
public:
    explicit ScriptPrefs(QK_Message* prefs) : fPrefs(prefs) {}

    void SetBool(const char* key, bool value);
    void SetInt(const char* key, int value);
    void SetFloat(const char* key, float value);
    /// Without its double quotes, which the preferences file cannot hold.
    void SetString(const char* key, const char* value);

    // A missing key gives the default and stores nothing.

    bool GetBool(const char* key, bool fallback) const;
    int GetInt(const char* key, int fallback) const;
    float GetFloat(const char* key, float fallback) const;
    /// Valid while the key keeps its value.
    const char* GetString(const char* key, const char* fallback) const;

private:
    QK_Message* fPrefs;  ///< Not owned.
};
