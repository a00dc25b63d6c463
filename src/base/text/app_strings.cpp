/*
 * Finds the text for a path in one table shared by all threads, and falls back on the default that
 * the caller passes along with the path. Loading reads a file of "path=text" lines and then
 * replaces the whole table, so defaults added with `AddDefaultAppString` have to follow the load.
 * Results are copied into strings of the calling thread, which keeps them valid when another
 * thread loads a new table. The search through every language reads the sibling files from disk at
 * each call.
 */
#include "base/text/app_strings.h"

#include <array>
#include <filesystem>
#include <map>
#include <mutex>

#include "base/io/qk_file_stream.h"

namespace {

constexpr int kLineBufferBytes = 4096;
// A returned pointer stays good until the 64th lookup after it on the same thread, which reuses
// its slot.
constexpr size_t kRingSize = 64;

constexpr std::pair<std::string_view, const char*> kLocaleNames[] = {
    {"FR", "French"}, {"DE", "German"}, {"ES", "Spanish"}, {"JA", "Japanese"}, {"ZH_CN", "Chinese"}};

using Translations = std::map<std::string, std::string, std::less<>>;

struct StringTable {
    std::mutex fMutex;
    Translations fTranslations;
    /// The file that the table was last loaded from, or asked to be.
    std::string fPath;
};

StringTable& Table() {
    static StringTable table;
    return table;
}

/// A path's names are what follows its first slash; anything before that, such as a byte order mark, is ignored.
std::string_view Names(std::string_view path) {
    // "/Strings/Locale" gives "Strings/Locale". A path without a slash gives an empty view, which
    // the loaders refuse to store, so looking it up ends at the fallback.
    const size_t slash = path.find('/');
    return slash == std::string_view::npos ? std::string_view() : path.substr(slash + 1);
}

/// "path=text" as its two sides; both are empty without an "=".
std::pair<std::string_view, std::string_view> SplitEntry(std::string_view entry) {
    // Only the first "=" divides the entry, so a text may contain more of them: "/A/B=x=y" gives
    // "/A/B" and "x=y".
    const size_t equals = entry.find('=');
    if (equals == std::string_view::npos)
        return {};
    return {entry.substr(0, equals), entry.substr(equals + 1)};
}

const char* Translate(std::string_view path, std::string_view fallback) {
    thread_local std::array<std::string, kRingSize> ring;
    thread_local size_t calls = 0;

    StringTable& table = Table();
    const std::lock_guard lock(table.fMutex);
    const auto found = table.fTranslations.find(Names(path));
    std::string& slot = ring[++calls % kRingSize];
    // Copied while the lock is held, because a load on another thread may destroy `found->second`
    // as soon as it is released.
    slot = found == table.fTranslations.end() ? fallback : found->second;
    return slot.c_str();
}

/// The lines "/Key/Path=Text" of a file; none when it does not open.
Translations ReadTranslations(const char* path, bool* opened = nullptr) {
    QK_FileStream stream;
    const bool open = stream.Open(path, true) == kResultOk;
    if (opened)
        *opened = open;
    Translations translations;
    char line[kLineBufferBytes];
    while (open && stream.ReadLine(kLineBufferBytes, line)) {
        const auto [keyPath, text] = SplitEntry(line);
        // A line with an empty text is skipped, which leaves the caller's default in force. When a
        // path occurs twice, the later line wins.
        if (!text.empty() && !Names(keyPath).empty())
            translations[std::string(Names(keyPath))] = text;
    }
    return translations;
}

/// The tables beside `path` that are named as it is, but for the locale: "Strings.DE.txt" beside "Strings.EN.txt".
std::set<std::string> SiblingTables(const std::string& path) {
    namespace fs = std::filesystem;
    const fs::path file(path);
    const std::string name = file.filename().string();
    // For "Strings.EN.txt" the dots are at 7 and 10, so a sibling must begin with "Strings." and
    // end with ".txt"; the file itself matches too. A name with fewer than two dots has no locale
    // part and gives no tables.
    const size_t first = name.find('.');
    const size_t last = name.rfind('.');
    std::set<std::string> tables;
    std::error_code error;
    if (path.empty() || first == std::string::npos || first == last)
        return tables;
    // With `error` passed, a folder that cannot be opened gives an empty range instead of an
    // exception.
    for (const fs::directory_entry& entry : fs::directory_iterator(file.parent_path(), error)) {
        const std::string other = entry.path().filename().string();
        if (other.size() > last && other.starts_with(name.substr(0, first + 1)) && other.ends_with(name.substr(last)) &&
            entry.is_regular_file(error))
            tables.insert(entry.path().string());
    }
    return tables;
}

}  // namespace

const char* AppString(const char* keyAndDefault) {
    const auto [path, fallback] = SplitEntry(keyAndDefault ? keyAndDefault : "");
    return Translate(path, fallback);
}

// Without a translation the whole key comes back, so the caller has something to show.
const char* AppStringFromKey(const char* key) {
    return key ? Translate(key, key) : "";
}

bool LoadAppStrings(const char* path) {
    bool opened = false;
    // The file is read before the lock is taken, so lookups on other threads do not wait for the
    // disk. If it does not open, the table still becomes empty and the path is still recorded:
    // texts fall back to their defaults, and the siblings can still be found.
    Translations translations = ReadTranslations(path, &opened);
    StringTable& table = Table();
    const std::lock_guard lock(table.fMutex);
    table.fTranslations = std::move(translations);
    table.fPath = path ? path : "";
    return opened;
}

std::set<std::string> AppStringInEveryLanguage(const char* keyAndDefault) {
    const auto [path, fallback] = SplitEntry(keyAndDefault ? keyAndDefault : "");
    std::set<std::string> texts = {std::string(fallback), AppString(keyAndDefault)};
    // Only the path is copied under the lock, which is released before the slow reading of files.
    // `Translate` takes the same lock, so it must not be held around a lookup.
    const std::string loaded = [] {
        StringTable& table = Table();
        const std::lock_guard lock(table.fMutex);
        return table.fPath;
    }();
    for (const std::string& other : SiblingTables(loaded)) {
        const Translations translations = ReadTranslations(other.c_str());
        if (const auto found = translations.find(Names(path)); found != translations.end())
            texts.insert(found->second);
    }
    return texts;
}

void AddDefaultAppString(const char* keyAndDefault) {
    const auto [path, text] = SplitEntry(keyAndDefault ? keyAndDefault : "");
    if (text.empty() || Names(path).empty())
        return;
    StringTable& table = Table();
    const std::lock_guard lock(table.fMutex);
    // `emplace` leaves an existing entry alone, so a loaded translation wins over the default, and
    // the first of two defaults stays.
    table.fTranslations.emplace(Names(path), text);
}

const char* AppLocale() {
    // A string of its own, outside the ring, so the pointer outlasts any number of other lookups
    // and changes only with the next call on this thread.
    thread_local std::string locale;
    locale = AppString("/Strings/Locale=EN");
    return locale.c_str();
}

// The codes must match exactly, case included. Any locale that is not in the list is answered with
// "English".
const char* AppLocaleEnglishName() {
    for (const auto& [locale, name] : kLocaleNames) {
        if (locale == AppLocale())
            return name;
    }
    return "English";
}
