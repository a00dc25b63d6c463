#pragma once

#include <atomic>
#include <functional>
#include <map>
#include <memory>
#include <set>
#include <string>

#include "base/io/qk_path.h"
#include "base/message/qk_handler.h"
#include "base/message/qk_message.h"
#include "base/text/qk_string_list.h"
#include "base/thread/qk_mutex.h"

class EventLoop;
class QK_BaseImage;
class QK_Font;
class QK_Wnd;
struct QK_image;

/// The user's settings file as it was read for a change: another copy of the program may have written it since this
/// one last read or wrote it. `readable` is false for a file that is missing or damaged.
struct SettingsFileNow {
    QK_Message settings;
    bool readable = false;
};

enum QK_ProcessPriority : int { kProcessPriorityLow, kProcessPriorityNormal, kProcessPriorityHigh };

/// The program's entry: it makes the application object and runs it.
void QK_Main();

/// The one application object: name, preferences, resources and file dialogs, and the start and end of the run.
/// It is the last handler of every chain.
class QK_App : public QK_Handler {
public:
    /// The flags of DateTimeString; the short form wins over the long one.
    enum : int { kShortDate = 1, kLongDate = 2, kShortTime = 4, kLongTime = 8 };
    /// The bits of CurrentModifierKeys. Scripts know them, and they are not those of events.
    enum : unsigned { kShiftKey = 1, kControlKey = 2, kOptionKey = 4 };

    QK_App(const char* name, const char* version, bool loadStrings);
    QK_App(const QK_App&) = delete;
    QK_App& operator=(const QK_App&) = delete;
    ~QK_App() override;

    const char* Name() const { return fName; }
    const char* Title() const { return fTitle; }
    const char* VersionStr() const { return fVersion; }
    /// Recursive; held while a window passes a message to the application.
    bool Lock(int timeout = kWaitForever) { return fAppLock.Lock(timeout); }
    void Unlock() { fAppLock.Unlock(); }

    // The run (qk_app.cpp, qk_app_system.cpp)

    /// All that `main` has to do: starts the framework, calls QK_Main, and shuts the framework down.
    static int Main(int argumentCount, char** arguments);
    static void InitQKSystem();
    static void ShutdownQKSystem();

    /// Launches, calls ReadyToRun, handles events until Quit succeeds, and ends with CocoaIsQuitting.
    void Run();
    /// The first part of Run: loads preferences, strings, fonts and colours, and connects to the desktop.
    void Launch();
    /// Ends the run once the present event is over, unless a modal loop is running or the main window's CloseOK
    /// refuses. Closing the last window quits as well.
    void Quit();
    /// The user logs out, or another program asks this one to end with `signal`: nobody may be there to answer a
    /// question, so the unsaved work is kept for the next run to offer back (KeepUnsavedWork), and the run ends
    /// without asking, once a modal loop that is running has ended. What is unsaved then is kept again, as the run
    /// ends, and the process ends as killed by the signal. A question that the start asks, before the main window is
    /// there, holds no work and does not hold the end up: the process ends at once.
    void EndOnRequest(int signal);
    /// The display has gone, and the process ends as this returns: keeps the unsaved work without the display, and
    /// the settings as a quit saves them, unless the run was no longer in its loop or had agreed to end.
    void KeepWorkIfEndedOnTheSpot();
    /// Calls OnQuit, closes the windows that are left, and saves the colours and preferences.
    void CocoaIsQuitting();
    /// True from the moment that quitting has been agreed to.
    bool IsTerminating() const { return fTerminating; }
    /// Sends MSG_OPEN_FILE to the main window for each path. Before there is one, keeps them for ReadyToRun.
    void OpenFiles(const QK_StringList& paths);
    /// A window has closed: quits if none is left when the event is over.
    void QuitIfNoWindowIsLeft();

    virtual void SetupApplication();
    /// `startupPath` is the first file named on the command line, or empty.
    virtual void ReadyToRun(const char* /*startupPath*/) {}
    /// Whether nobody will be there to answer an alert, as when the start-up file is a script.
    virtual bool RunsUnattended(const char* /*startupPath*/) const { return false; }
    /// RunsUnattended for the file that this run started with, until the user has the window.
    bool IsUnattended() const;
    /// The script that the run started with has ended and left the window open: whoever closes it is there to read
    /// what the program tells from now on.
    void HandOverToTheUser() { fHandedOver = true; }
    /// Whether the argument after this option is its value, and so no file to open.
    virtual bool OptionTakesValue(const char* /*option*/) const { return false; }
    virtual void OnQuit() {}
    /// Before a run that ends without asking: what is not saved is kept where the next run offers it back, and
    /// nothing when all is saved.
    virtual void KeepUnsavedWork() {}
    /// The same, for a run that ends on the spot as the display goes: only files are written then, nothing is drawn
    /// or asked.
    virtual void KeepUnsavedWorkWithoutDisplay() {}
    /// What OnQuit puts into the preferences, for a run that ends without quitting: nothing is closed, drawn or asked.
    virtual void StoreSettingsWithoutDisplay() {}
    virtual QK_Wnd* MainWnd() { return nullptr; }
    /// These see every key before the window does, and take it by answering true.
    virtual bool AppKeyDown(int /*key*/, unsigned /*modifiers*/) { return false; }
    virtual bool AppKeyUp(int /*key*/, unsigned /*modifiers*/) { return false; }
    virtual void LoadKeyBindings() {}

    QK_String SingleInstanceAppMutexName(const char* name, const char* version) const;
    void DestroySingleInstanceAppMutex();
    /// Makes the interface fonts from the desktop's font, and picks a set by the preference "UseLargeFonts".
    void LoadCustomFonts();
    /// Keeps a copy of a settings file read only in part, since saving replaces it, for the warning to name.
    void NoteDamagedSettings(const QK_Path& file);
    void WarnOfDamagedSettings();

    // Preferences and strings (qk_app_prefs.cpp)

    QK_Message* Prefs() { return &fPrefs; }
    QK_Message* AppPrefs() { return &fAppPrefs; }
    /// These are created as needed.
    QK_Path PrefsDir() const;
    QK_Path UnversionedPrefsDir() const { return PrefsDir().Parent(); }
    QK_Path AppPrefsDir() const;
    /// A file that is damaged keeps what could be read of it, and is named in a warning once the desktop is there.
    void LoadPrefs();
    void LoadAppPrefs();
    /// A failure leaves the old file whole, and is shown to the user once, until a save of that file goes well.
    bool SavePrefs();
    /// For a change that starts from what another copy wrote: the file is read once, here, and `SavePrefsOver` then
    /// writes over what was read, without reading it again.
    SettingsFileNow ReadPrefsFile() const;
    bool SavePrefsOver(const SettingsFileNow& onDisk);
    bool SaveAppPrefs();
    virtual void LoadCustomColors();
    virtual void SaveCustomColors();
    void LoadColor(const char* key, rgb_color& color) const;
    void SaveColor(const char* key, const rgb_color& color);
    static void ResetGUIColors();

    void LoadAppStrings();
    // See base/text/app_strings.h.
    static const char* AppString(const char* keyAndDefault);
    static const char* AppStringFromKey(const char* key);
    static const char* Locale();
    static const char* LocaleEnglishName();

    // Folders and file dialogs (qk_app_files.cpp)

    static QK_Path AppDir();
    static QK_Path ResourceDir();
    /// Lets a test bring resources of its own; an empty path brings the program's back.
    static void SetResourceDir(const char* folder);
    static QK_Path UserDocumentsDir();
    static QK_Path SharedDocumentsDir();
    static QK_Path TempDir();
    QK_Path FontDir() const;
    /// The folder of the user's own files of a kind, such as "scripts"; empty when there is none.
    virtual QK_Path UserSupportFilesFolder(const char* /*name*/) { return {}; }

    // Each is modal and, before it returns, sends `what` with "path" to `handler`. Cancel sends nothing and gives
    // false.

    /// `patterns` is like "*.wav;*.aif". With `multiple`, "path" is a sub-message whose keys are the paths. The dialog
    /// starts in `startFolder` when that names an existing folder.
    static bool OpenFileDialog(QK_Wnd* parent, const char* title, QK_Handler* handler, int what,
                               const char* typeDescription = nullptr, const char* patterns = nullptr,
                               const char* startFolder = nullptr, bool multiple = false);
    /// The extension of `defaultName`, if it has one, is the only one allowed.
    static bool SaveFileDialog(QK_Wnd* parent, const char* title, QK_Handler* handler, int what,
                               const char* defaultName = nullptr, const char* startFolder = nullptr);
    /// Asks for a folder and, given a label, for a name, which comes as "subItemName".
    static bool SaveFileGroupDialog(QK_Wnd* parent, const char* title, QK_Handler* handler, int what,
                                    const char* defaultSubItemName, const char* startFolder, const char* subItemLabel);
    /// Also asks for the format and quality, which it keeps in the preferences.
    bool SaveMovieDialog(QK_Wnd* parent, const char* title, QK_Handler* handler, int what, const char* defaultName,
                         const char* startFolder);
    static bool ChooseFolderDialog(QK_Wnd* parent, const char* title, QK_Handler* handler, int what);

    // Services (qk_app_services.cpp)

    /// The resource `name`.png, kept for the life of the application. A missing one is reported once, and is a red
    /// cross from then on.
    QK_BaseImage& ResourceBaseImage(const char* name);
    const QK_image* ResourceImage(const char* name);
    /// Looks among the installed fonts for a file of that name.
    static std::unique_ptr<QK_Font> GetFont(const char* fileName, int faceIndex);
    /// Opens the file with the desktop's program for its kind. Where the desktop opens none, `failed`, when given, is
    /// told why in the user's words, on the main thread and later.
    static void LaunchFile(const char* path, std::function<void(const QK_String& why)> failed = {});
    static void LaunchURL(const char* url);
    static void RevealItemAtPath(const char* path);
    static unsigned CurrentModifierKeys();
    static void InitSystemVersion();
    static QK_String UUID_String();
    /// The window that has the keyboard, or null.
    static QK_Wnd* ActiveWindow();
    /// Gives the windows the resource `name`.png as their icon; null takes it away.
    static void SetApplicationIcon(const char* name);
    static void SetProcessPriority(QK_ProcessPriority priority);
    /// Sets "httpProxyHost", "httpProxyPort" and "httpProxyEnabled", and the same for "https", where there is a proxy.
    static bool GetHTTPProxySettingsFromOS(QK_Message& settings);
    /// `seconds` count from 1970; 0 is now.
    static QK_String DateTimeString(int flags, long seconds = 0);

    // Touch input (qk_multitouch.cpp)

    /// Returns 0.
    static int InitMultiTouch();
    /// Touch screens give gInputDeviceWnd the touches that begin in `rect` (screen coordinates), or with `remove` none.
    static void UpdateTouchHitRects(const QK_Rect& rect, bool remove);
    static void ShutdownMultiTouch();

    static inline QK_App* gApp = nullptr;
    /// The program's path comes first.
    static inline QK_StringList fCommandLineArguments;
    /// The files that were to be opened before there was a main window.
    static inline QK_StringList gStartupFiles;
    static inline bool gTabletAvailable = false;
    static inline bool gDisableCursors = false;
    static inline bool gMultitouchAvailable = false;
    static inline bool gMultitouchTabletAttached = false;
    /// Receives MSG_INPUT_DEVICE. It is cleared when that window is deleted.
    static inline QK_Wnd* gInputDeviceWnd = nullptr;
    static inline int sOSMajorVersion = 0;
    static inline int sOSMinorVersion = 0;
    static inline int sOSBugFixVersion = 0;

    // The interface fonts in use, which are those of the small set or of the large one.
    static inline QK_Font* gRegularFont = nullptr;
    static inline QK_Font* gBoldFont = nullptr;
    static inline QK_Font* gItalicFont = nullptr;
    static inline QK_Font* gMenuFont = nullptr;
    static inline QK_Font* gRegularSmallFont = nullptr;
    static inline QK_Font* gBoldSmallFont = nullptr;
    static inline QK_Font* gItalicSmallFont = nullptr;
    static inline QK_Font* gMenuSmallFont = nullptr;
    static inline QK_Font* gRegularLargeFont = nullptr;
    static inline QK_Font* gBoldLargeFont = nullptr;
    static inline QK_Font* gItalicLargeFont = nullptr;
    static inline QK_Font* gMenuLargeFont = nullptr;

    /// Media files that the application has found it cannot play.
    QK_StringList fUnsupportedFiles;

private:
    /// Once quitting has been agreed to.
    void EndRun();
    void ConnectToDesktop();
    void ChooseLocale();
    QK_StringList FilesOnCommandLine() const;
    QK_Path SettingsFolderBelow(const QK_Path& root) const;
    QK_Path SettingsFile(const QK_Path& folder, const char* suffix) const;
    bool SaveSettings(const QK_Message& settings, QK_Message& asLastWritten, const QK_Path& file,
                      const SettingsFileNow& onDisk);

    QK_String fName;
    QK_String fTitle;
    QK_String fVersion;
    bool fLoadStrings;
    bool fQuitting = false;
    bool fEndRequested = false;
    /// The signal that asked the run to end, which then ends the process; 0 for none.
    static inline int fEndSignal = 0;
    bool fTerminating = false;
    std::atomic<bool> fHandedOver = false;  // alerts may be raised on any thread
    EventLoop* fMainLoop = nullptr;
    QK_Path fStartupFilePath;
    QK_Locker fAppLock;
    QK_MutexHandle fSingleInstanceMutex = nullptr;
    QK_Message fPrefs;
    QK_Message fAppPrefs;
    /// The settings as this copy held them when it last read or wrote their file: what it has changed since, and what
    /// another copy running beside it has changed in the file, are told from them.
    QK_Message fPrefsAsLastWritten;
    QK_Message fAppPrefsAsLastWritten;
    QK_StringList fDamagedSettings;  ///< Settings files read only in part, not yet shown to the user.
    QK_StringList fDamagedCopies;    ///< Where the text of each of those was kept; empty where it could not be.
    std::set<std::string> fUnsavableSettings;  ///< Settings files whose last save failed, and was reported.
    std::map<QK_String, std::unique_ptr<QK_BaseImage>> fResourceImages;
};
