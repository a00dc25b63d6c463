/*
 * Works out folders from where the running executable lies, starts other programs, and passes
 * requests about files on to callbacks that the desktop installs. The executable's path gives its
 * folder and the one above, and modules and resources are looked for under both. Launching goes
 * through the general spawning function and then collects the child on a thread of its own. The
 * callbacks lie in a global without a lock, so they must be set before other threads use them.
 */
#include "base/io/app_paths.h"

#include <spawn.h>
#include <sys/wait.h>
#include <unistd.h>

#include <cerrno>
#include <csignal>
#include <cstdlib>
#include <filesystem>
#include <thread>

namespace {

constexpr int kLargeIconPixels = 128;
constexpr int kSmallIconPixels = 16;

DesktopFileServices gDesktop;

}  // namespace

QK_Path QK_ExecutablePath() {
    // The link is read on the first call and the result kept; a failure gives an empty path, not
    // an exception, and is kept too.
    static const QK_Path path = [] {
        std::error_code error;
        return std::filesystem::read_symlink("/proc/self/exe", error).string();
    }();
    return path;
}

QK_Path QK_AppPath() {
    return QK_ExecutablePath().Parent();
}

QK_Path QK_AppDir() {
    return QK_AppPath().Parent();
}

std::string QK_ModulePath(const char* name) {
    const QK_Path beside = QK_AppPath().Child("lib/panelvia").Child(name);
    // The second place is returned unchecked, so a missing module shows only when the caller opens
    // it. For /opt/x/bin/prog the places are /opt/x/bin/lib/panelvia and /opt/x/lib/panelvia.
    return (beside.FileExists() ? beside : QK_AppDir().Child("lib/panelvia").Child(name)).Std();
}

QK_Path QK_ResourceFolder() {
    const QK_Path candidates[] = {QK_AppDir().Child("share/panelvia"), QK_AppPath().Child("resources"),
                                  QK_AppDir().Child("resources")};
    for (const QK_Path& folder : candidates) {
        if (folder.DirExists())
            return folder;
    }
    // With none of them there, the caller gets the installed location, which does not exist.
    return candidates[0];
}

QK_Path QK_XdgUserFolder(const char* variable, const char* belowHome) {
    if (const QK_Path named = std::getenv(variable); !named.IsEmpty() && !named.IsRelativePath())
        return named;
    QK_Path home("~");
    home.AbsolutePath();
    // Without a known home, "~" would have become a folder named so below the current one.
    return home.EndsWith("/~") ? QK_Path() : home.Child(belowHome);
}

QK_Path QK_TempFilename() {
    const QK_Path chosen = std::getenv("TMPDIR");
    const QK_Path folder = !chosen.IsRelativePath() && chosen.DirExists() ? chosen : QK_Path("/tmp");
    return folder.Child(QK_Path::UniqueFileName());
}

QK_Path QK_TempFolder() {
    return QK_TempFilename().Parent();
}

int QK_StartProgram(const char* path, char* const* arguments, bool searchPath) {
    // A write to a closed pipe is this program's to ignore, and not the started one's; nor are the signals that the
    // calling thread blocks, as the main thread blocks that one, the started program's to find blocked.
    posix_spawnattr_t attributes;
    posix_spawnattr_init(&attributes);
    sigset_t ours;
    sigemptyset(&ours);
    // An exec resets caught signals by itself but leaves ignored ones ignored, so SIGPIPE has to
    // be named.
    sigaddset(&ours, SIGPIPE);
    posix_spawnattr_setsigdefault(&attributes, &ours);
    sigset_t none;
    sigemptyset(&none);
    posix_spawnattr_setsigmask(&attributes, &none);
    // Without these flags the two sets above would have no effect.
    posix_spawnattr_setflags(&attributes, POSIX_SPAWN_SETSIGDEF | POSIX_SPAWN_SETSIGMASK);
    pid_t child = -1;
    const auto spawn = searchPath ? posix_spawnp : posix_spawn;
    const bool started = spawn(&child, path, nullptr, &attributes, arguments, environ) == 0;
    posix_spawnattr_destroy(&attributes);
    return started ? child : -1;
}

bool QK_LaunchApp(const char* path, const QK_ArgumentList& arguments) {
    if (!QK_Path(path).FileExists())
        return false;
    // The words only borrow the buffers of the path and the arguments, which must stay alive until
    // the spawn returns.
    std::vector<char*> words = {const_cast<char*>(path)};
    for (const QK_String& argument : arguments)
        words.push_back(const_cast<char*>(argument.Buffer()));
    words.push_back(nullptr);

    const pid_t child = QK_StartProgram(path, words.data(), false);
    if (child < 0)
        return false;
    // Somebody has to collect the exit status, or the process would linger as a zombie.
    std::thread([child] {
        // Only an interrupted wait is repeated; any other error ends the thread.
        while (waitpid(child, nullptr, 0) < 0 && errno == EINTR) {
        }
    }).detach();
    return true;
}

void SetDesktopFileServices(DesktopFileServices services) {
    gDesktop = std::move(services);
}

bool QK_RevealItemAtPath(const char* path) {
    return path && gDesktop.reveal && gDesktop.reveal(path);
}

void* QK_Path::ItemIconAsPngData(size_t& size, bool large) const {
    const int pixels = large ? kLargeIconPixels : kSmallIconPixels;
    const std::string png = gDesktop.iconAsPng ? gDesktop.iconAsPng(*this, pixels) : "";
    // Allocated with malloc, so the caller must release it with free. Null, with a size of 0,
    // means no icon or no memory.
    void* block = png.empty() ? nullptr : std::malloc(png.size());
    size = block ? png.copy(static_cast<char*>(block), png.size()) : 0;
    return block;
}
