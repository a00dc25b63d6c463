/*
 * Passes script settings straight to the preferences message under the caller's key, with no check
 * or prefix added. The getters leave the choice between stored value and fallback to that message.
 */
#include "app/tools/script_prefs.h"

#include "base/message/qk_message.h"

void ScriptPrefs::SetBool(const char* key, bool value) {
    fPrefs->Set(key, value);
}

void ScriptPrefs::SetInt(const char* key, int value) {
    fPrefs->Set(key, value);
}

void ScriptPrefs::SetFloat(const char* key, float value) {
    fPrefs->Set(key, value);
}

void ScriptPrefs::SetString(const char* key, const char* value) {
    QK_String text(value);
    text.Trim('"');
    fPrefs->Set(key, text.Buffer());
}

bool ScriptPrefs::GetBool(const char* key, bool fallback) const {
    return fPrefs->GetOr(key, fallback);
}

int ScriptPrefs::GetInt(const char* key, int fallback) const {
    return fPrefs->GetOr(key, fallback);
}

float ScriptPrefs::GetFloat(const char* key, float fallback) const {
    return fPrefs->GetOr(key, fallback);
}

const char* ScriptPrefs::GetString(const char* key, const char* fallback) const {
    const char* text = fallback;
    // A missing key leaves the pointer at the fallback, so the caller gets its own pointer back
    // and must keep that text alive.
    fPrefs->Get(key, &text);
    return text;
}
