#include <cerrno>
#include <cstdio>
#include <string>

#include "base/hooks.h"
#include "base/io/file_replacement.h"
#include "base/io/kept_aside.h"
#include "base/io/qk_file_stream.h"
#include "base/message/settings_merge.h"
#include "base/result_codes.h"
#include "base/text/app_strings.h"
#include "gfx/image/qk_color_ops.h"
#include "gui/window/qk_app.h"
#include "gui/window/toolkit_hooks.h"
#include "platform/user_settings.h"

namespace {

constexpr char kMakerFolder[] = "Norvale";
constexpr char kUserSettings[] = ".user.settings";
constexpr char kAppSettings[] = ".app.settings";
constexpr char kLocaleKey[] = "Locale";
constexpr char kEnglish[] = "EN";

QK_Path StringsFile(const QK_String& locale) {
    return QK_App::ResourceDir().Child("Strings").Child("Strings." + locale + ".txt");
}

/// The user's most wanted language that there are strings for. "zh-CN" asks for ZH_CN, and then for ZH.
QK_String BestLocale() {
    for (QK_String language : UserSettings::Languages()) {
        language.ToUpper();
        language.ReplaceChar('-', '_');
        for (const QK_String& locale : {language, language.Substring(0, '_')}) {
            if (locale == kEnglish || StringsFile(locale).FileExists())
                return locale;
        }
    }
    return kEnglish;
}

/// Keeps the bytes of a settings file that could be read only in part beside it, as NAME.unreadable, or
/// NAME.unreadable.2 and so on when that is taken, since the next save replaces the file with what could be read of
/// it. No copy kept before is replaced, and a link stays a link. Returns the copy's path; empty when none was made.
std::string KeepDamagedCopy(const QK_Path& file) {
    std::string bytes;
    if (!ReadFileContents(file, &bytes))
        return {};
    return KeepAside(file.Std(), [&bytes](const std::string& aside) { return CopyWhereNoFileIs(aside, bytes); });
}

SettingsFileNow ReadSettingsFile(const QK_Path& file) {
    SettingsFileNow now;
    now.readable = now.settings.Load(file) == QK_Message::FileLoad::kRead;
    return now;
}

bool WriteSettings(const QK_Message& settings, const QK_Path& file) {
    QK_FileStream stream;
    stream.SetReportsWriteErrors(false);  // It would not report a file that does not open.
    if (stream.OpenReplacement(file) != kResultOk)
        return false;
    settings.Save(&stream);
    return stream.Commit();
}

}  // namespace

QK_Path QK_App::SettingsFolderBelow(const QK_Path& root) const {
    const QK_Path folder =
        (root.IsEmpty() ? AppDir() : root).Child(kMakerFolder).Child(fName).Child(fVersion.Substring(0, '.'));
    folder.CreateDirs();
    return folder;
}

QK_Path QK_App::SettingsFile(const QK_Path& folder, const char* suffix) const {
    return folder.Child(fName + fVersion.Substring(0, '.') + suffix);
}

QK_Path QK_App::PrefsDir() const {
    return SettingsFolderBelow(UserSettings::ConfigFolder());
}

QK_Path QK_App::AppPrefsDir() const {
    return SettingsFolderBelow(UserSettings::DataFolder());
}

void QK_App::LoadPrefs() {
    const QK_Path file = SettingsFile(PrefsDir(), kUserSettings);
    RemoveLeftTemporariesOf(file);
    if (fPrefs.Load(file) == QK_Message::FileLoad::kDamaged)
        NoteDamagedSettings(file);
    fPrefsAsLastWritten = fPrefs;
    fPrefs.Set("prefs_path", file.Buffer());
}

void QK_App::LoadAppPrefs() {
    // A write killed at the end of a run, the only time these are written, would leave its temporary file beside them
    // until the end of the next.
    const QK_Path file = SettingsFile(AppPrefsDir(), kAppSettings);
    RemoveLeftTemporariesOf(file);
    if (fAppPrefs.Load(file) == QK_Message::FileLoad::kDamaged)
        NoteDamagedSettings(file);
    fAppPrefsAsLastWritten = fAppPrefs;
}

void QK_App::NoteDamagedSettings(const QK_Path& file) {
    fDamagedSettings.Add(file);
    fDamagedCopies.Add(KeepDamagedCopy(file).c_str());
}

void QK_App::WarnOfDamagedSettings() {
    for (int index = 0; index < fDamagedSettings.Count(); ++index) {
        const char* headline = AppString("/Strings/DamagedSettings1=Some settings could not be read.");
        const char* advice = AppString(
            "/Strings/DamagedSettings2=The file is damaged. Settings after the damage are back to their defaults.");
        QK_String detail = fDamagedSettings[index];
        if (*fDamagedCopies[index] != '\0') {
            detail += '\n';
            detail += AppString("/Strings/DamagedSettings3=Its text as it was is kept in");
            detail += ' ';
            detail += fDamagedCopies[index];
        }
        if (IsUnattended())
            std::fprintf(stderr, "%s %s %s\n", headline, advice, detail.Buffer());
        else
            ShowWarning(headline, advice, detail);
    }
    fDamagedSettings.Clear();
    fDamagedCopies.Clear();
}

// Settings are saved at start, whenever some are changed and at the end, so a folder that takes no file would
// otherwise be reported again and again for the one fault. Other copies of the program may run beside this one and
// save theirs meanwhile: what they changed, and this one did not, stays.
bool QK_App::SaveSettings(const QK_Message& settings, QK_Message& asLastWritten, const QK_Path& file,
                          const SettingsFileNow& onDisk) {
    const bool saved =
        WriteSettings(onDisk.readable ? MergeSettings(settings, asLastWritten, onDisk.settings) : settings, file);
    if (saved) {
        asLastWritten = settings;
        fUnsavableSettings.erase(file.Std());
    } else if (fUnsavableSettings.insert(file.Std()).second) {
        ReportWriteError(file);
    }
    return saved;
}

bool QK_App::SavePrefs() {
    return SavePrefsOver(ReadPrefsFile());
}

SettingsFileNow QK_App::ReadPrefsFile() const {
    return ReadSettingsFile(SettingsFile(PrefsDir(), kUserSettings));
}

bool QK_App::SavePrefsOver(const SettingsFileNow& onDisk) {
    return SaveSettings(fPrefs, fPrefsAsLastWritten, SettingsFile(PrefsDir(), kUserSettings), onDisk);
}

bool QK_App::SaveAppPrefs() {
    const QK_Path file = SettingsFile(AppPrefsDir(), kAppSettings);
    return SaveSettings(fAppPrefs, fAppPrefsAsLastWritten, file, ReadSettingsFile(file));
}

void QK_App::LoadColor(const char* key, rgb_color& color) const {
    fPrefs.Get(key, &color);
    color.a = 255;
}

void QK_App::SaveColor(const char* key, const rgb_color& color) {
    fPrefs.Set(key, color);
}

void QK_App::LoadCustomColors() {
    for (const auto& [name, color] : QK_ColorOps::CustomizableColors())
        LoadColor(name, *color);
}

void QK_App::SaveCustomColors() {
    if (fPrefs.CountKeys() == 0)
        return;
    for (const auto& [name, color] : QK_ColorOps::CustomizableColors())
        SaveColor(name, *color);
}

void QK_App::ResetGUIColors() {
    QK_ColorOps::SetUIColorTheme(QK_ColorOps::kThemeLightGray);
}

void QK_App::ChooseLocale() {
    fPrefs.Set(kLocaleKey, BestLocale().Buffer());
}

void QK_App::LoadAppStrings() {
    ::LoadAppStrings(StringsFile(fPrefs.GetOr<const char*>(kLocaleKey, kEnglish)));
}

const char* QK_App::AppString(const char* keyAndDefault) {
    return ::AppString(keyAndDefault);
}

const char* QK_App::AppStringFromKey(const char* key) {
    return ::AppStringFromKey(key);
}

const char* QK_App::Locale() {
    return AppLocale();
}

const char* QK_App::LocaleEnglishName() {
    return AppLocaleEnglishName();
}
