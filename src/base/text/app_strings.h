#pragma once

#include <set>
#include <string>

// The process-wide table of translations. Any thread may look a text up.

/// Given "/Strings/OK=OK", returns the translation stored under the path, or else what follows the first "=".
/// The result stays valid for the calling thread's next 63 calls.
const char* AppString(const char* keyAndDefault);

/// The translation of a bare key path, or else the key. The result lasts as long as that of `AppString`.
const char* AppStringFromKey(const char* key);

/// Replaces the table with the lines "/Key/Path=Text" of a file. When the file does not open, the table is left empty
/// and the result is false.
bool LoadAppStrings(const char* path);

/// Given "/Key/Path=Text", its text in every language at hand: the table's, the default, and that of each table of
/// the kind beside the file last loaded ("Strings.FR.txt" beside "Strings.EN.txt"), each once. What the program named
/// in one language it may need to find again in another.
std::set<std::string> AppStringInEveryLanguage(const char* keyAndDefault);

/// Given "/Key/Path=Text", stores the text under that path unless the table has one there.
void AddDefaultAppString(const char* keyAndDefault);

/// The locale of the loaded table: "EN", "FR" and so on.
const char* AppLocale();

/// Its name in English; "English" for a locale that is not known.
const char* AppLocaleEnglishName();
