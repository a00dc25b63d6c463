/*
 * Reads, checks and upgrades the files that hold a tree of bindings. An upgrade starts from the
 * default tree, carries over the user's own choices where they still fit, and replaces the user's
 * file after keeping a copy of the old one. The version near the top of a file decides whether
 * that is due.
 */
#include <cstdio>

#include "base/io/file_replacement.h"
#include "base/result_codes.h"
#include "base/text/ascii.h"
#include "gui/keys/qk_key_binding_manager.h"
#include "gui/keys/qk_key_bindings_parser.h"

namespace {

// For "Mine.json" this tries "Mine.json_Obsolete.txt", then the same with " 2", " 3" and so on. An
// alias counts as taken too.
QK_Path FreeObsoletePath(const QK_Path& path) {
    const QK_Path first = path + "_Obsolete.txt";
    QK_Path candidate = first;
    for (int number = 2; candidate.ItemExists() || candidate.IsAlias(); ++number)
        candidate = QK_String::StringWithFormat("%s %d", first.Buffer(), number);
    return candidate;
}

void CarryChoices(QK_KeyBinding& userRoot, QK_KeyBinding& defaults) {
    QK_KeyBinding::List chosen;
    QK_KeyBinding::GetCustomBindings(chosen, &userRoot);
    for (const QK_KeyBinding* choice : chosen) {
        int key = 0;
        unsigned modifiers = 0;
        choice->GetUserBinding(key, modifiers);
        // Actions are matched by their key, not their shown text. A choice is dropped if the
        // action is gone or the defaults already use its shortcut; the action then keeps its
        // default.
        QK_KeyBinding* action = QK_KeyBindingManager::BindingForAction(choice->fActionDescKey, defaults);
        if (action && defaults.IsBindingAvailable(key, modifiers))
            action->SetCustomBinding(key, modifiers);
    }
}

}  // namespace

// Relies on the tree's text opening with a line of two characters, its line break included. The
// version must come first, as GetBindingsVersion looks only at the head of the file.
QK_String QK_KeyBindingManager::FileText(const QK_KeyBinding& root, int version) {
    constexpr int kAfterOpeningLine = 2;
    QK_String text = root.DescriptionWithIndent(0, true);
    text.InsertStrAt(kAfterOpeningLine, QK_String::StringWithFormat("\t\"Version\": \"%d\",\n", version));
    return text;
}

// Null if the file is unreadable, empty or malformed. `version` is then left alone, so callers set
// it beforehand.
std::unique_ptr<QK_KeyBinding> QK_KeyBindingManager::RootBindingFromFile(const char* path, const char* product,
                                                                         int& version) {
    std::string text;
    QKKeyBindingsParser parser(product);
    if (!path || !ReadFileContents(path, &text) || text.empty() || !parser.parse(text.data(), text.size()))
        return nullptr;
    version = parser.Version();
    return parser.TakeRoot();
}

int QK_KeyBindingManager::GetBindingsVersion(const char* path) {
    constexpr size_t kHeadLength = 30;
    constexpr std::string_view kBeforeDigits = ": \"";
    std::string text;
    if (!path || !ReadFileContents(path, &text) || text.size() < kHeadLength)
        return 0;
    const std::string_view head = std::string_view(text).substr(0, kHeadLength);
    // The search stops early enough to leave room: a colon at 25, the last place allowed, puts the
    // digits at 28, within the 30 characters, so front() has something to read.
    const size_t colon = head.substr(0, kHeadLength - kBeforeDigits.size() - 1).find(':');
    if (colon == head.npos || !head.substr(colon).starts_with(kBeforeDigits))
        return 0;
    const std::string_view digits = head.substr(colon + kBeforeDigits.size());
    return IsAsciiDigit(digits.front()) ? QK_String(digits).AsInt() : 0;
}

int QK_KeyBindingManager::BindingsFileRequiresUpdate(const char* path, int version, const char* product,
                                                     bool& needsUpdate, bool checkDuplicates) {
    if (!path)
        return kResultBadArgument;
    needsUpdate = false;
    if (!QK_Path(path).FileExists())
        return kResultNotOpened;
    int fileVersion = 0;
    const auto root = RootBindingFromFile(path, product, fileVersion);
    QK_KeyBinding::List seen;
    // A failed parse ends the chain before the tree is used. An older and a newer version both
    // count as different. The checks work on a tree read just for this, not on the shared one.
    needsUpdate = !root || fileVersion != version || ClearInvalidBindings(root.get(), true) ||
                  (checkDuplicates && ClearDuplicateBindings(seen, root.get(), true));
    return root ? kResultOk : kResultDamagedFile;
}

bool QK_KeyBindingManager::UpdateBindingsFileToCurrentVersion(const char* userPath, const char* defaultPath,
                                                              const char* product, const AdjustDefaults& adjust) {
    int defaultVersion = 0;
    int userVersion = 0;
    const auto defaults = RootBindingFromFile(defaultPath, product, defaultVersion);
    const auto userRoot = RootBindingFromFile(userPath, product, userVersion);
    if (!defaults || !userRoot)
        return false;
    if (userVersion == defaultVersion)
        return true;
    // Comes before the choices are carried over, so that choices for actions added here find their
    // action.
    if (adjust)
        adjust(defaults.get(), product);
    CarryChoices(*userRoot, *defaults);

    const QK_Path obsolete = FreeObsoletePath(userPath);
    // The user's file is replaced only once its copy exists. If the replacement fails, the copy is
    // deleted again.
    if (QK_Path(userPath).CopyFile(obsolete) &&
        ReplaceFileContents(userPath, FileText(*defaults, defaultVersion).View()))
        return true;
    obsolete.DeleteFile();
    return false;
}

// Does nothing if there is no file. The free name keeps the rename from replacing an earlier
// obsolete file.
void QK_KeyBindingManager::ObsoleteBindingsFile(const char* path) {
    if (const QK_Path file = path; file.FileExists())
        std::rename(file, FreeObsoletePath(file));
}
