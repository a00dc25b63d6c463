#pragma once

#include <functional>
#include <string>

#include "base/io/qk_path.h"
#include "base/text/qk_string_list.h"

// Where the program lives, temporary files, and the desktop's dealings with files.

QK_Path QK_ExecutablePath();
QK_Path QK_AppPath();  ///< The application as a whole: the folder that holds the executable.
QK_Path QK_AppDir();   ///< The folder that holds `QK_AppPath`.
/// What the program loads: installed in share/panelvia, else the build tree's resources, as seen from the program
/// or from the tools and test programs one folder below it.
QK_Path QK_ResourceFolder();
/// A module of ours that the program opens on first use, by its file name: in `lib/panelvia` beside the program in
/// the build tree, and under the prefix when installed, as the media plug-ins are.
std::string QK_ModulePath(const char* name);

/// A user's folder of the XDG kind that `variable` names ("XDG_CONFIG_HOME"): the variable's path when it is absolute
/// (a relative one is to be ignored), else `belowHome` (".config") in the home folder, which is HOME or else the
/// account's own. Empty when no home folder is known. Nothing is created.
QK_Path QK_XdgUserFolder(const char* variable, const char* belowHome);

QK_Path QK_TempFolder();    ///< Without a trailing separator.
QK_Path QK_TempFilename();  ///< A new unique path in that folder. Nothing is created.

/// The arguments of a program to be started.
class QK_ArgumentList : public QK_StringList {
public:
    void AddPath(const char* path) { Add(path); }
};

/// Starts a program, without a shell, and does not wait for it.
bool QK_LaunchApp(const char* path, const QK_ArgumentList& arguments);
/// Starts a program, without a shell, with the signals that this process ignores for itself back at their defaults and
/// none blocked.
/// `arguments` begins with the program's name and ends with null; `searchPath` looks for a bare name on the PATH.
/// Gives the child's process number, which the caller must collect, or -1 when it could not be started.
int QK_StartProgram(const char* path, char* const* arguments, bool searchPath);

/// Shows the item in the file manager.
bool QK_RevealItemAtPath(const char* path);

/// What only the desktop can do with a file. Until these are installed, nothing is revealed and there are no icons.
struct DesktopFileServices {
    std::function<bool(const char* path)> reveal;
    std::function<std::string(const char* path, int pixels)> iconAsPng;  ///< Empty when there is none.
};

/// Call once at start-up, before other threads run.
void SetDesktopFileServices(DesktopFileServices services);
